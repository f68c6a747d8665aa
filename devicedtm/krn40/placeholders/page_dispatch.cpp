// Stands in while no page handler is built: no code has a page, so every page command answers (0, "").
#include "devicedtm/krn40/page_dispatch.h"

namespace krn40 {

bool RunReadPage(const PageCall&, PageReply&) {
  return false;
}
bool RunWritePage(const PageCall&, PageReply&) {
  return false;
}

}  // namespace krn40
