/*
 * Reads each listed table whole over one connection and turns it into text that can be compared.
 * The catalogue is asked for a table's columns first, since the select is built from that answer
 * and the rows are then read by the same names. Sorting the rows at the end makes two readings
 * equal whatever order the server returns them in.
 */
#include "SourceSnapshot.h"

#include <algorithm>

#include "source/SourceDatabase.h"

namespace eleve {

namespace {

const char* const kTables[] = {"TOTB", "TOTC", "TOTE", "ORIENT", "TMPNPR"};

std::vector<std::string> ColumnsOf(SourceDatabase& db, const std::string& table) {
  SourceDataset fields(db, "fields",
                       "SELECT TRIM(RDB$FIELD_NAME) AS NAME FROM RDB$RELATION_FIELDS "
                       "WHERE RDB$RELATION_NAME = '" + table + "' ORDER BY RDB$FIELD_POSITION");
  fields.Open();
  std::vector<std::string> names;
  for (; !fields.Eof(); fields.Next()) names.push_back(fields.FieldByName("NAME").AsString());
  return names;
}

}  // namespace

std::map<std::string, SourceTableContent> ReadSourceTables(const std::string& connectString) {
  SourceDatabase db;
  db.SetDBName(connectString);
  db.Open();
  std::map<std::string, SourceTableContent> tables;
  for (const char* table : kTables) {
    SourceTableContent& content = tables[table];
    content.columns = ColumnsOf(db, table);
    // A table with no catalogue entry keeps its empty place in the map, because a select without
    // columns could not be prepared.
    if (content.columns.empty()) continue;
    std::string select = "SELECT ";
    for (size_t i = 0; i < content.columns.size(); ++i) select += (i ? ", " : "") + content.columns[i];
    SourceDataset rows(db, table, select + " FROM " + table);
    rows.Open();
    for (; !rows.Eof(); rows.Next()) {
      std::vector<std::string> row;
      for (const std::string& column : content.columns) {
        const SourceField field = rows.FieldByName(column);
        // The marker keeps NULL apart from an empty text, which AsString alone might not show.
        row.push_back(field.IsNull() ? "<NULL>" : field.AsString());
      }
      content.rows.push_back(std::move(row));
    }
    std::sort(content.rows.begin(), content.rows.end());
  }
  return tables;
}

}  // namespace eleve
