// The frame's project: the ordered tree of DTM instances with each one's data set, and the file it
// lives in. The file is XML; each data set is base64 of the exact bytes the DTM wrote, so the stream
// can be handed back to the DTM unchanged.
//
//   <DtmFrameProject version='1' devicesId='5f0c...'>   (the devices file it last worked with, if any)
//     <Dtm systemTag='DTM1' progId='KRN40DTM.DTMCore.1' tag='KRN40' busAddress='0'>
//       <DataSet size='4711'>SAAAADcAOAA2ADcA...</DataSet>
//       <Dtm systemTag='DTM2' parentChannel='...' ...>...</Dtm>   (a child under a channel of DTM1)
//     </Dtm>
//   </DtmFrameProject>
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "com/text.h"

namespace frame {

struct ProjectEntry {
  std::u16string systemTag;  // unique in the project
  std::u16string progId;
  std::u16string tag;              // the DTM's own tag when the project was saved
  std::u16string parentSystemTag;  // empty: at the top, on the frame's own bus
  std::u16string parentChannel;    // the parent's channel path; empty at the top
  int busAddress = 0;
  com::Bytes dataSet;
};

// Entries in order: every parent before its children.
struct Project {
  std::vector<ProjectEntry> entries;
  // The identity of the simulated devices file (FILE.bus) the project last worked with; empty: none
  // recorded (a new project, or one saved by an earlier version).
  std::string devicesId;
};

// Raised for a project file that cannot be read or is not a sound project; the message names the
// file and what is wrong.
class ProjectFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
// A file this command may not write, though it may read it: read-only by its mode, another user's,
// or in a folder this user may not write (or on a read-only file system).
class NotWritableError : public ProjectFileError {
 public:
  using ProjectFileError::ProjectFileError;
};

std::string ProjectToXml(const Project& project);  // UTF-8
// Checks everything: well-formed XML, the root and version, every attribute, unique system tags,
// parents that exist and come first, each data set valid base64 of exactly its stated size.
Project ProjectFromXml(const std::string& utf8, const std::string& fileName);

// Whether the file holds a project document (its root element is the project's), sound or not.
bool HoldsProject(const std::string& path);
// Whether the file is a regular file whose XML root element is `root`, sound or not.
bool HoldsDocument(const std::string& path, const char16_t* root);

// Writes the file atomically: a temporary file beside it is written and synced, then renamed over the
// target and the folder synced, so the previous project stays whole when anything fails, a power cut
// included. A symbolic link is followed: the
// file it points to is replaced and the link stays. Throws ProjectFileError.
void WriteProjectFile(const std::string& path, const Project& project);
// Throws ProjectFileError for a path that is no regular file (a FIFO is not read until someone writes).
Project ReadProjectFile(const std::string& path);

// The owner and permission bits a new file gets.
struct NewFile {
  unsigned mode = 0644;                // a new project's
  uid_t uid = static_cast<uid_t>(-1);  // -1: the writer's
  gid_t gid = static_cast<gid_t>(-1);
};

// The bytes of `content` into `path` (or the file its links point to) by temporary file and rename.
// The file keeps its mode, and its owner where the process may give it; a new file gets `made`'s.
// Refused with nothing changed: a target that is not a regular file (a FIFO, a device), one that is
// read-only and one with more than one name (hard links). Throws ProjectFileError; `what` names the file in
// its messages.
void WriteFileAtomically(const std::string& path, const std::string& content,
                         const char* what = "project file", const NewFile& made = {});
// Removes what saves of `path` (or the file its links point to) that were cut short left beside it:
// their hidden temporary files. Called holding the project's lock, so that no save is under way.
void RemoveLeftoverSaves(const std::string& path);
// What a file made beside the project (its lock file, its FILE.bus) gets: the project's read and write
// bits, whatever the umask, and its owner where the process may give it (root working on another
// user's project), so that who may use the project may use them; 0644 and the writer's while there is
// no project.
NewFile BesideProject(const std::string& projectPath);

// Makes the renames in the folder of `file` last a power cut (as far as the folder can be synced).
void SyncFolderOf(const std::string& file);

// What a path names when it is not a regular file, for messages: "a directory", "a FIFO", "a device",
// "a socket".
const char* KindOf(mode_t mode);

// The whole of a regular file; throws ProjectFileError naming it as `what` for anything else.
std::string ReadWholeFile(const std::string& path, const char* what);

// The file a path names once its symbolic links are followed (the file itself need not exist yet).
std::filesystem::path FollowLinks(const std::string& path);

// Throws ProjectFileError naming the cause when a file could not be written to `path` (see
// WriteFileAtomically): it is not a regular file, it has more than one name, or its folder is missing;
// NotWritableError when it is read-only or this user may not write it or its folder. Checked before
// work whose result would be lost.
void CheckProjectWritable(const std::string& path, const char* what = "project file");
// The same for a command that writes a new project: an existing file is replaced only with `force`,
// and the FILE.bus beside it only when it is the devices file of the project replaced (see
// CheckDevicesOfNewProject).
void CheckNewProjectFile(const std::string& path, bool force);

}  // namespace frame
