// The QuillonDTM library: DTMCore, a communication DTM, and QuillonCommunication, its link to the
// driver server.
#include "com/module.h"

#include "dtmbase/closing_threads.h"
#include "dtmbase/dtm_core.h"
#include "quillondtm/dtm_core_impl.h"

namespace {

com::ModuleClass CommunicationClass() {
  com::ClassEntry entry;
  entry.clsid = quillon::kQuillonCommunicationClassId;
  entry.progId = u"QuillonDTM.QuillonCommunication.1";
  entry.versionIndependentProgId = u"QuillonDTM.QuillonCommunication";
  entry.name = u"QuillonCommunication";
  // A null out pointer is refused before anything is created. Otherwise the result of
  // QueryInterface is passed on, so an iid the object doesn't support fails with that call's own
  // code.
  return com::ModuleClass{std::move(entry), [](const IID& iid, void** out) {
                            if (!out) return E_POINTER;
                            return quillon::CQuillonCommunication::Create()->QueryInterface(iid, out);
                          }};
}

const std::vector<com::ModuleClass>& Classes() {
  // Built on the first call, which C++ makes thread-safe, and kept until the process ends, so the
  // reference returned stays valid for later calls.
  static const std::vector<com::ModuleClass> classes = {
      DtmModuleClass<quillon::CDTMCoreImpl>(
          MakeDtmClassEntry(quillon::kClassId, std::u16string(quillon::kLibraryName), false)),
      CommunicationClass()};
  return classes;
}

}  // namespace

KRN_DEFINE_DTM_MODULE(Classes)
