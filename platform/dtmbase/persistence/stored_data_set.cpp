#include "dtmbase/persistence/stored_data_set.h"

#include "com/errors.h"

namespace stored_data_set {

namespace {

// Smallest encodings, to refuse a count that the bytes left cannot hold before reading anything.
constexpr std::uint64_t kMinTextBytes = 4;   // u32 length of an empty text
constexpr std::uint64_t kMinEntryBytes = 7;  // empty key, u16 type, 1-byte payload

void CheckCount(com::StreamReader& reader, std::uint32_t count, std::uint64_t minBytes,
                const char16_t* what) {
  if (count > reader.Remaining() / minBytes) {
    THROW_BASE_EXCEPTION(ERR_STREAM, std::u16string(u"The stream is too short for its ") + what);
  }
}

}  // namespace

void Write(com::StreamWriter& writer, const Written& fields) {
  writer.WriteText(kIdentifier);
  writer.WriteU32(kVersion);
  writer.WriteU32(static_cast<std::uint32_t>(fields.texts.size()));
  writer.WriteText(fields.deviceType);
  writer.WriteU32(fields.dataSetState);
  writer.WriteU32(fields.modifiedInDevice ? 1 : 0);
  writer.WriteU32(static_cast<std::uint32_t>(fields.entries.size()));
  for (const auto& [key, value] : fields.entries) {
    writer.WriteText(key);
    writer.WriteVariant(value);
  }
  for (const std::u16string& text : fields.texts) writer.WriteText(text);
}

Contents ReadHead(com::StreamReader& reader) {
  Contents contents;
  const std::uint64_t start = reader.Position();
  const std::optional<std::u16string> header = reader.TryReadText();
  if (header && *header == kIdentifier) {
    contents.version = reader.ReadU32();
    // Version 0 stands for a stream without header; after a header it can only be a corrupt one.
    if (contents.version == 0) THROW_BASE_EXCEPTION(ERR_STREAM, u"Version 0 after a stream header");
    contents.objectCount = reader.ReadU32();
  } else {
    reader.SeekTo(start);
  }
  contents.deviceType.LoadFromXML(reader.ReadText());
  return contents;
}

void ReadRest(com::StreamReader& reader, Contents& contents) {
  const std::uint32_t version = contents.version;
  if (version >= 2) contents.dataSetState = reader.ReadU32();
  if (version >= 3) contents.modifiedInDevice = reader.ReadU32() != 0;
  if (version >= 4) {
    const std::uint32_t count = reader.ReadU32();
    CheckCount(reader, count, kMinEntryBytes, u"repository count");
    for (std::uint32_t i = 0; i < count; ++i) {
      std::u16string key = reader.ReadText();
      contents.entries.emplace_back(std::move(key), reader.ReadVariant());
    }
  }
  if (version >= 1) {
    CheckCount(reader, contents.objectCount, kMinTextBytes, u"object count");
    for (std::uint32_t i = 0; i < contents.objectCount; ++i) contents.texts.push_back(reader.ReadText());
    return;
  }
  // Without a count the texts run to the end; how many the data set needs is known only later.
  try {
    while (reader.Remaining() > 0) contents.texts.push_back(reader.ReadText());
  } catch (...) {
    contents.textsCutShort = std::current_exception();
  }
}

}  // namespace stored_data_set
