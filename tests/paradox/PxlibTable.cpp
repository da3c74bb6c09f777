/*
 * Reads a Paradox table through pxlib and gives each record as one optional text per column, so
 * tests can compare files with a second, independent reader. The constructor opens the document
 * and copies the column descriptions, and Rows uses their types and lengths to walk through each
 * record's bytes. A column that is blank or that pxlib does not deliver comes back as
 * std::nullopt. Messages from pxlib are gathered in errors_ for as long as the document is open,
 * and the last one explains a failed open.
 */
#include "PxlibTable.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>

extern "C" {
#include <paradox.h>
}

namespace eleve {

namespace {

// The data pointer is the address of errors_ handed to PX_new3, so that vector must stay in place
// while the document exists.
void CollectError(pxdoc_t*, int, const char* message, void* data) {
  auto* errors = static_cast<std::vector<std::string>*>(data);
  errors->push_back(message ? message : "?");
}

// Seventeen significant digits are enough to get the same double back from the text; 0.1 becomes
// 0.10000000000000001.
std::string Double17(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

}  // namespace

PxlibTable::PxlibTable(const std::string& path) {
  PX_boot();
  doc_ = PX_new3(CollectError, nullptr, nullptr, nullptr, &errors_);
  if (doc_ == nullptr) throw std::runtime_error("pxlib: no document");
  if (PX_open_file(doc_, path.c_str()) < 0) {
    const std::string why = errors_.empty() ? "" : errors_.back();
    // A constructor that throws gets no destructor call, so the document has to be released here.
    PX_delete(doc_);
    doc_ = nullptr;
    throw std::runtime_error("pxlib cannot open " + path + ": " + why);
  }
  const pxhead_t* head = doc_->px_head;
  for (int i = 0; i < head->px_numfields; ++i) {
    const pxfield_t& field = head->px_fields[i];
    fields_.push_back({field.px_fname ? field.px_fname : "", static_cast<unsigned char>(field.px_ftype), field.px_flen,
                       field.px_fdc});
  }
}

PxlibTable::~PxlibTable() {
  if (doc_ != nullptr) {
    PX_close(doc_);
    PX_delete(doc_);
  }
}

int PxlibTable::RecordCount() const { return doc_->px_head->px_numrecords; }

std::vector<PxlibRow> PxlibTable::Rows() {
  std::vector<PxlibRow> rows;
  std::vector<char> record(static_cast<size_t>(doc_->px_head->px_recordsize));
  // Text returned by pxlib is given back through the document's own free function, which matches
  // the allocator it came from.
  const auto release = [this](char* text) { doc_->free(doc_, text); };
  for (int r = 0; r < RecordCount(); ++r) {
    // Throwing keeps an unreadable record from passing as a shorter table.
    if (PX_get_record(doc_, r, record.data()) == nullptr) throw std::runtime_error("pxlib cannot read record " + std::to_string(r));
    PxlibRow row;
    char* at = record.data();
    for (const PxlibField& field : fields_) {
      std::optional<std::string> value;
      // pxlib reads a blank whole number, date or time as the smallest value;
      // the format's blank is a field of zero bytes.
      const bool zeroBytes = std::all_of(at, at + field.length, [](char b) { return b == 0; });
      // Numbers, dates and times rely on zeroBytes to detect a blank. A stored zero is not
      // mistaken for one, because its flipped sign bit makes the first byte 0x80.
      switch (field.type) {
        case pxfAlpha: {
          char* text = nullptr;
          if (PX_get_data_alpha(doc_, at, field.length, &text) > 0 && text != nullptr) value = std::string(text);
          if (text) release(text);
          break;
        }
        case pxfBytes: {
          char* bytes = nullptr;
          // The full field length is copied, since binary data may contain zero bytes; alpha text
          // ends at the first one.
          if (PX_get_data_bytes(doc_, at, field.length, &bytes) > 0 && bytes != nullptr) value = std::string(bytes, static_cast<size_t>(field.length));
          if (bytes) release(bytes);
          break;
        }
        case pxfDate:
        case pxfTime: {
          long number = 0;
          if (!zeroBytes && PX_get_data_long(doc_, at, field.length, &number) > 0) {
            char* text = field.type == pxfDate ? PX_date2string(doc_, number, "Y-m-d") : PX_time2string(doc_, number, "H:i:s");
            // The raw number follows in brackets, so 07:08:09 is given as "07:08:09 (25689000)",
            // in milliseconds.
            value = std::string(text ? text : "?") + " (" + std::to_string(number) + ")";
            if (text) release(text);
          }
          break;
        }
        case pxfShort: {
          short number = 0;
          if (!zeroBytes && PX_get_data_short(doc_, at, field.length, &number) > 0) value = std::to_string(number);
          break;
        }
        case pxfLong:
        case pxfAutoInc: {
          long number = 0;
          if (!zeroBytes && PX_get_data_long(doc_, at, field.length, &number) > 0) value = std::to_string(number);
          break;
        }
        case pxfNumber:
        case pxfCurrency:
        case pxfTimestamp: {
          double number = 0;
          if (!zeroBytes && PX_get_data_double(doc_, at, field.length, &number) > 0) value = Double17(number);
          break;
        }
        case pxfLogical: {
          char byte = 0;
          if (PX_get_data_byte(doc_, at, field.length, &byte) > 0) value = std::to_string(static_cast<int>(byte));
          break;
        }
        case pxfBCD: {
          char* text = nullptr;
          if (PX_get_data_bcd(doc_, reinterpret_cast<unsigned char*>(at), field.decimals, &text) > 0 && text != nullptr) {
            // Nibbles above 9 past the value's precision are no digits; pxlib
            // prints them as the characters after '9', which no decimal text
            // can carry, so they compare as zeros.
            std::string digits(text);
            const size_t cut = digits.find_first_of(":;<=>?");
            // Everything from the first such character on becomes zero, so "1.5:?" turns into
            // "1.500" and keeps its length.
            if (cut != std::string::npos) std::fill(digits.begin() + static_cast<long>(cut), digits.end(), '0');
            value = digits;
          }
          if (text) release(text);
          break;
        }
        default:
          break;  // blobs live in other files
      }
      row.push_back(value);
      // The step is taken for every type, blobs and blanks included, or the columns after it would
      // be read from the wrong bytes.
      at += field.length;
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace eleve
