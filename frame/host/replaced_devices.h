// A new project's simulated devices start new, and a command that writes a new project removes no
// devices another project may reach. The devices file (FILE.bus) of the project it replaces is moved
// aside before the new project is renamed into place, under a name that records which project file it
// belongs to, and set apart once the new project is there: a command cut short in between leaves it
// aside, and the next command on the project puts it back when its project is still in place.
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

// Sets the devices of a replaced project, moved aside to `aside`, apart from the new project at the
// FILE.bus `bus` without removing devices another project may reach: a symbolic link is removed (the
// file it points to stays), a name of a file with others (a hard link) too, and a file with one name,
// which other projects' links may lead to, is kept as "FILE.bus.replaced" (or "-2", "-3" ...). Answers
// what it did, naming them as the devices of `whose`; empty when nothing is at `aside`.
std::string SetReplacedDevicesApart(const std::string& aside, const std::string& bus,
                                    const std::string& whose);

// Whether the project's FILE.bus holds the devices the project last worked with, `recorded` being the
// identity it records of that file (empty: none). Throws ProjectFileError, naming where a file with
// the recorded identity is kept when one is found beside it or along its links: when the file was made
// anew since (another identity), and when it is a symbolic link that leads to nothing; when several
// files hold that identity (copies) it names them all and says it cannot tell which. A FILE.bus that
// is missing (the devices start afresh), or holds no identity, is taken. Answers the identity the file
// is to keep: the one it holds, else the recorded one; empty when neither.
std::string CheckProjectDevices(const std::string& projectPath, const std::string& recorded);

// The devices files (or links to them) that replacements of the project cut short left aside; the next
// command on the project puts each back or sets it apart.
std::vector<std::string> DevicesAside(const std::string& projectPath);

// Called holding the project's lock, before anything else touches it: a FILE.bus that a command cut
// short left aside is put back when the project it belongs to is still in place, and set apart (see
// SetReplacedDevicesApart) when a new project took its place or the project is gone. Answers what it
// did, a line each.
std::vector<std::string> RecoverDevicesAside(const std::string& projectPath);

// Tells project files apart as on a file system that keeps no birth times (`ignore`), or as the file
// system allows again.
void IgnoreBirthTimesForTests(bool ignore);

}  // namespace frame
