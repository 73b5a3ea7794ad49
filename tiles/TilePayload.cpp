#include "tiles/TilePayload.h"

#include "image/qmFormatId.h"
#include "tiles/ByteOrder.h"
#include "tiles/KtqFormat.h"

namespace zolvex {
namespace {

constexpr int kSniffCode = 255;

// The least significant byte of the big-endian integer at field index i.
std::uint8_t LowByte(const std::uint8_t* header, int field) { return header[field * 4 + 3]; }

}  // namespace

// Where a payload's stream lies, still scrambled when its header says so.
struct TilePayload::Located {
  int formatId = -1;
  const std::uint8_t* bytes = nullptr;
  size_t length = 0;
  bool scrambled = false;
  std::uint8_t key = 0;
};

std::optional<TilePayload::Located> TilePayload::Locate(const std::uint8_t* bytes, size_t length, int version) {
  if (!bytes && length > 0) return std::nullopt;
  if (version == 10) return Located{qmFormatJpeg, bytes, length};
  if (version != 11 || length < kHeaderSize) return std::nullopt;
  return Located{KtqFormat::FormatFromTileCode(LowByte(bytes, 1)), bytes + kHeaderSize, length - kHeaderSize,
                 LowByte(bytes, 0) == 1, LowByte(bytes, 2)};
}

TilePayload::Stream TilePayload::CopyOut(const Located& located) {
  Stream stream{located.formatId, std::vector<std::uint8_t>(located.bytes, located.bytes + located.length)};
  if (located.scrambled) KtqFormat::Scramble(stream.bytes.data(), stream.bytes.size(), located.key);
  return stream;
}

std::optional<TilePayload::Stream> TilePayload::Unwrap(const std::uint8_t* bytes, size_t length, int version) {
  const std::optional<Located> located = Locate(bytes, length, version);
  if (!located) return std::nullopt;
  return CopyOut(*located);
}

std::unique_ptr<ViewImage> TilePayload::DecodeTilePayload(const std::uint8_t* bytes, size_t length, int version,
                                                      int tileWidth, int tileHeight) {
  const std::optional<Located> located = Locate(bytes, length, version);
  if (!located) return nullptr;
  // A plain stream decodes where it lies; only a scrambled one is copied to be unscrambled.
  if (!located->scrambled) {
    return KtqFormat::DecodeTileStream(located->bytes, located->length, located->formatId, tileWidth, tileHeight);
  }
  const Stream stream = CopyOut(*located);
  return KtqFormat::DecodeTileStream(stream.bytes.data(), stream.bytes.size(), stream.formatId, tileWidth,
                                     tileHeight);
}

std::vector<std::uint8_t> TilePayload::Encode(const std::uint8_t* stream, size_t length, int version, int formatId,
                                              bool scrambled, int key) {
  std::vector<std::uint8_t> out;
  if (version == 11) {
    int code = KtqFormat::TileCodeFromFormat(formatId);
    AppendBE32(out, scrambled ? 1 : 0);
    AppendBE32(out, code < 0 ? kSniffCode : code);
    AppendBE32(out, key);
  }
  size_t start = out.size();
  out.insert(out.end(), stream, stream + length);
  if (version == 11 && scrambled) KtqFormat::Scramble(out.data() + start, length, static_cast<std::uint8_t>(key));
  return out;
}

}  // namespace zolvex
