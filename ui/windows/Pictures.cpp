/*
 * Turns a PNG kept in the program's resources into a 32-bit bitmap of the asked size, and blends
 * that bitmap, or a vertical slice of it, onto a device context. All decoding and scaling happens
 * once, in the constructor, so drawing copies pixels one to one. A step that fails there throws a
 * DataError naming the resource, so a half-made picture never reaches a caller. The functions at
 * the end pair each resource name with its size, passed through Scaled.
 */
#include "Pictures.h"

#include <wincodec.h>

#include <string>

#include "common/DataError.h"
#include "FormScale.h"
#include "platform/windows/WideText.h"

namespace eleve::win {

namespace {

[[noreturn]] void Fail(const wchar_t* resource) {
  throw DataError("picture not readable: " + platform::Utf8FromWide(resource));
}

void Check(HRESULT result, const wchar_t* resource) {
  if (FAILED(result)) Fail(resource);
}

}  // namespace

// COM must already be initialised on the calling thread, since the imaging factory is a COM
// object.
Picture::Picture(const wchar_t* resource, int width, int height) : width_(width), height_(height) {
  const HMODULE module = GetModuleHandleW(nullptr);
  const HRSRC found = FindResourceW(module, resource, MAKEINTRESOURCEW(10) /* RT_RCDATA */);
  if (found == nullptr) Fail(resource);
  const HGLOBAL loaded = LoadResource(module, found);
  const DWORD size = SizeofResource(module, found);
  // The bytes belong to the loaded module: they are not freed here, and the stream below reads
  // them in place without a copy.
  auto* bytes = static_cast<BYTE*>(LockResource(loaded));
  if (bytes == nullptr || size == 0) Fail(resource);

  ComRef<IWICImagingFactory> factory;
  Check(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                         reinterpret_cast<void**>(factory.Put())),
        resource);
  ComRef<IWICStream> stream;
  Check(factory->CreateStream(stream.Put()), resource);
  Check(stream->InitializeFromMemory(bytes, size), resource);
  ComRef<IWICBitmapDecoder> decoder;
  Check(factory->CreateDecoderFromStream(stream.Get(), nullptr, WICDecodeMetadataCacheOnDemand, decoder.Put()),
        resource);
  ComRef<IWICBitmapFrameDecode> frame;
  Check(decoder->GetFrame(0, frame.Put()), resource);
  ComRef<IWICBitmapScaler> scaler;
  Check(factory->CreateBitmapScaler(scaler.Put()), resource);
  Check(scaler->Initialize(frame.Get(), width, height, WICBitmapInterpolationModeFant), resource);
  // Premultiplied blue, green, red, alpha: what AlphaBlend takes.
  ComRef<IWICFormatConverter> converter;
  Check(factory->CreateFormatConverter(converter.Put()), resource);
  Check(converter->Initialize(scaler.Get(), GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                              WICBitmapPaletteTypeCustom),
        resource);

  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top row first, as the decoder gives it
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* pixels = nullptr;
  bitmap_ = Bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0));
  if (bitmap_.Get() == nullptr) Fail(resource);
  const UINT stride = static_cast<UINT>(width) * 4;
  // This call pulls the pixels through the whole chain: decoder, scaler, converter. Rows of 4-byte
  // pixels need no padding, so a 12 x 12 picture has a stride of 48 and fills 576 bytes.
  Check(converter->CopyPixels(nullptr, stride, stride * static_cast<UINT>(height), static_cast<BYTE*>(pixels)),
        resource);
}

void Picture::DrawPart(HDC dc, int x, int y, int sourceLeft, int width) const {
  // A default-made Picture has no bitmap and draws nothing.
  if (Empty()) return;
  HDC source = CreateCompatibleDC(dc);
  const HGDIOBJ previous = SelectObject(source, bitmap_.Get());
  // In a mirrored dc the picture would be drawn mirrored too: drawn as it is.
  const DWORD layout = GetLayout(dc);
  if (layout & LAYOUT_RTL) SetLayout(dc, layout | LAYOUT_BITMAPORIENTATIONPRESERVED);
  // The constant alpha of 255 leaves the blending to each pixel's own alpha.
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  AlphaBlend(dc, x, y, width, height_, source, sourceLeft, 0, width, height_, blend);
  if (layout & LAYOUT_RTL) SetLayout(dc, layout);
  // A bitmap can be selected into only one dc at a time, so it is released here for the next
  // drawing.
  SelectObject(source, previous);
  DeleteDC(source);
}

// Each call decodes afresh, so a caller that draws often should keep the result.
Picture TransferPicture() { return Picture(L"TRANSFER_PNG", Scaled(48), Scaled(48)); }
Picture ErrorSignPicture() { return Picture(L"ERROR_SIGN_PNG", Scaled(48), Scaled(48)); }
Picture StartStrip() { return Picture(L"START_PNG", Scaled(32), Scaled(16)); }
Picture CloseStrip() { return Picture(L"CLOSE_PNG", Scaled(32), Scaled(16)); }
Picture FolderPicture() { return Picture(L"FOLDER_PNG", Scaled(12), Scaled(12)); }

}  // namespace eleve::win
