// The frame's project file (UTF-8 XML with base64 data sets): a file that reads is written again to
// one that reads to the same project; any other gets ProjectFileError.
#include <string>

#include "frame/host/project_file.h"
#include "fuzz/targets/fuzz_targets.h"

namespace krn::fuzz {

namespace {

bool Same(const frame::ProjectEntry& a, const frame::ProjectEntry& b) {
  return a.systemTag == b.systemTag && a.progId == b.progId && a.tag == b.tag &&
         a.parentSystemTag == b.parentSystemTag && a.parentChannel == b.parentChannel &&
         a.busAddress == b.busAddress && a.dataSet == b.dataSet;
}

}  // namespace

void ProjectFile(Input input) {
  const std::string utf8(reinterpret_cast<const char*>(input.data()), input.size());
  frame::Project project;
  try {
    project = frame::ProjectFromXml(utf8, "fuzz.xml");
  } catch (const frame::ProjectFileError&) {
    return;
  }
  const frame::Project again = frame::ProjectFromXml(frame::ProjectToXml(project), "again.xml");
  if (again.entries.size() != project.entries.size()) Broken("a project lost an entry on its way back");
  for (std::size_t i = 0; i < project.entries.size(); ++i)
    if (!Same(again.entries[i], project.entries[i])) Broken("a project entry changed on its way back");
}

}  // namespace krn::fuzz
