// A new project's simulated devices start new, and a command that writes a new project removes nothing
// beside it but the devices file (FILE.bus) of the project it replaces. That file is moved aside before
// the new project is renamed into place, under a name that records which project file it belongs to,
// and removed once the new project is there: a command cut short in between leaves it aside, and the
// next command on the project puts it back when its project is still in place.
#pragma once

#include <string>
#include <vector>

namespace frame {

// Throws ProjectFileError, with nothing changed, when a new project at `projectPath` cannot start
// with new devices: a FILE.bus stands beside it but no project is replaced, or it is no simulated
// devices file (nor a symbolic link to one).
void CheckDevicesOfNewProject(const std::string& projectPath);

// Moves the FILE.bus of the project at `projectPath`, which is about to be replaced, aside (a
// symbolic link is moved itself, never what it points to) and answers where to; empty when there is
// none. Throws ProjectFileError.
std::string MoveDevicesAside(const std::string& projectPath);
// Back to the FILE.bus of the project; answers why not, empty when done.
std::string PutDevicesBack(const std::string& projectPath, const std::string& aside);

// Called holding the project's lock, before anything else touches it: a FILE.bus that a command cut
// short left aside is put back when the project it belongs to is still in place (or none is), and
// removed when a new project took its place. Answers what it did, a line each.
std::vector<std::string> RecoverDevicesAside(const std::string& projectPath);

// Tells project files apart as on a file system that keeps no birth times (`ignore`), or as the file
// system allows again.
void IgnoreBirthTimesForTests(bool ignore);

}  // namespace frame
