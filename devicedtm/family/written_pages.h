// What a write to the device makes out of date in the controls: every page answer that reads a
// parameter the write reached. The DTM tells every control after each page write and each download,
// so that no control writes back bytes it read before another writer changed them.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "devicedtm/family/command_request.h"
#include "devicedtm/family/page_set.h"

namespace family::pages {

// One page answer a write may have changed: the answer code and, for a page of the block its request
// names, the slot of that block (0 for a page of fixed slots).
struct WrittenAnswer {
  long answer = 0;
  std::int32_t block = 0;
  bool operator==(const WrittenAnswer&) const = default;
};

// The parameters the write page of `request` writes of its values (those whose conditions hold and
// that are not left unwritten), with its block resolved; none when the request cannot run. A device's
// own write page says nothing of its parameters: `everything` is then set, as it may write any of them.
WrittenParameters ParametersOfWrite(const PageSet& pages, const UIRequest& request);

// Every read page answer, of every block its page reaches, that reads one of the parameters (every
// answer when `written.everything`). Answers in code order, blocks in slot order.
std::vector<WrittenAnswer> AnswersReading(const PageSet& pages, const WrittenParameters& written);

// The note the controls get with reply code kDeviceWrittenReplyCode: a ViewData whose requestId is the
// write request's own (absent for a download), with one <Written answer="300" block="3"/> per answer
// (no block attribute for a page of fixed slots).
std::u16string WrittenNote(std::span<const WrittenAnswer> answers, const std::u16string& requestId);

}  // namespace family::pages
