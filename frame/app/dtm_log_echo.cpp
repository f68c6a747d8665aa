/*
 * Counts and prints each entry the DTM log hands to its listener, from the construction of the
 * object until its destructor puts an empty listener in place.
 */
#include "frame/app/dtm_log_echo.h"

#include <string>

#include "com/text.h"
#include "dtmbase/log_listener.h"

namespace frame {

DtmLogEcho::DtmLogEcho(Console& console) {
  dtmlog::SetListener([this, &console](int level, const std::u16string& tag, const std::u16string& text,
                                       const std::u16string& detail) {
    ++count_;
    console.Error((tag.empty() ? std::string("DTM") : Narrow(tag)) +
                  (level == 0 ? ": error: " : ": warning: ") + Narrow(text) +
                  (detail.empty() ? "" : " (" + Narrow(detail) + ")"));
  });
}

DtmLogEcho::~DtmLogEcho() {
  // The listener holds this object and a reference to the console, so it has to go before either
  // of them does.
  dtmlog::SetListener({});
}

}  // namespace frame
