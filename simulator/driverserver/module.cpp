// The driver-server stand-in as a server module: it registers the Quillon driver server's class, so
// QuillonDTM creates it by class id as it would create the real server.
#include "com/module.h"

#include "quillondtm/driver/quillon_driver_server.h"
#include "simulator/driverserver/driver_server_host.h"

namespace {

const std::vector<com::ModuleClass>& Classes() {
  static const std::vector<com::ModuleClass> classes = {com::ModuleClass{
      com::ClassEntry{quillon::kDriverServerClassId,
                      u"QuillonDriver.Server.1",
                      u"QuillonDriver.Server",
                      u"QuillonDriverServer",
                      u"Both",
                      {},
                      {}},
      [](const IID& iid, void** out) { return sim::CDriverServerHost::Instance().CreateServer(iid, out); }}};
  return classes;
}

}  // namespace

KRN_DEFINE_MODULE(Classes)
