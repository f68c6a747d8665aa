// The request codes every device DTM of the family answers itself, not through a page, and the reply
// codes the controls get.
#pragma once

#include <cstdint>

namespace family {

inline constexpr std::int32_t kReadOnlineState = 90;   // answered at once, then an empty reply follows
inline constexpr std::int32_t kReadOfflineView = 91;   // the offline data set, at once
inline constexpr std::int32_t kWriteOfflineSave = 92;  // stored at once, no reply
inline constexpr long kOfflineViewReplyCode = 9100;
inline constexpr long kUploadReplyCode = 9100;  // the uploaded values, as the offline data set
// The place of a data-set reply among those the DTM sent, an attribute of its ViewData.
inline constexpr char16_t kDataSetSequenceAttribute[] = u"sequence";
inline constexpr long kOnlineStateReplyCode = 0;
inline constexpr long kWriteReplyCode = 0;  // what every write page answers: an empty reply
// After a page write or a download, to every control: the page answers that read what it wrote
// (written_pages.h), so that no control writes back bytes it read before.
inline constexpr long kDeviceWrittenReplyCode = 9300;
// A write refused whole, nothing sent, because another writer wrote a parameter of it after the page
// answer its kept bytes came from: to every control, under the write's id, the page answers that
// read what was written since (as the note above).
inline constexpr long kWriteRefusedReplyCode = 9301;
// Attributes of a page answer's and a write request's ViewData: the count of the DTM's writes the
// answer was read at, and the control that sends the write.
inline constexpr char16_t kGenerationAttribute[] = u"generation";
inline constexpr char16_t kWriterAttribute[] = u"writer";

// A read page answers its code times 100.
constexpr long ReadReplyCode(std::int32_t readCode) {
  return static_cast<long>(readCode) * 100;
}

}  // namespace family
