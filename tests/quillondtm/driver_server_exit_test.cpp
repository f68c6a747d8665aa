// The driver-server stand-in at process exit: a call QuillonDTM abandoned may return, and let its
// server object go, after main has returned and the process's statics are being destroyed.
#include <cstdlib>

#include "com/registry.h"
#include "quillon_fixture.h"
#include "quillondtm/driver/quillon_driver_server.h"

namespace quillon_test {
namespace {

TEST(DriverServerAtExit, AServerObjectLetGoAfterTheStaticsStillFindsItsHost) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        // Made before the host is first used, so it goes after it, as an abandoned thread may end.
        static com::ComPtr<quillon::IQuillonDriverServer> late;
        RegisterDriverServer();
        late = com::CreateInstance<quillon::IQuillonDriverServer>(quillon::kDriverServerClassId);
        std::exit(late ? 0 : 2);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace quillon_test
