#include "frame/host/project_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <system_error>
#include <tuple>

#include "frame/host/base64.h"
#include "frame/host/replaced_devices.h"
#include "frame/host/stored_xml.h"
#include "xml/dom.h"

namespace frame {
namespace {

constexpr char16_t kRoot[] = u"DtmFrameProject";
constexpr char16_t kVersion[] = u"1";
constexpr char16_t kDtm[] = u"Dtm";
constexpr char16_t kDevicesId[] = u"devicesId";
constexpr char16_t kDataSet[] = u"DataSet";
constexpr std::int64_t kHighestBusAddress = 126;
// Far above any data set; keeps a forged size from asking for absurd memory.
constexpr std::int64_t kMaxDataSetBytes = std::int64_t{64} * 1024 * 1024;
constexpr mode_t kReadWriteBits = 0666;

// Base64 in lines of 76 characters, so a project file stays readable and diffs well; the reader skips
// the line breaks.
std::string WrapLines(const std::string& text) {
  constexpr std::size_t kLine = 76;
  if (text.empty()) return text;
  std::string out;
  out.reserve(text.size() + text.size() / kLine + 2);
  for (std::size_t at = 0; at < text.size(); at += kLine) out.append(1, '\n').append(text, at, kLine);
  out += '\n';
  return out;
}

// Appends the entry's element to `parent` and answers it.
xml::Node AppendEntry(xml::Node parent, const ProjectEntry& entry) {
  xml::Node dtm = parent.AppendElement(kDtm);
  dtm.SetAttribute(u"systemTag", entry.systemTag);
  if (!entry.parentSystemTag.empty()) dtm.SetAttribute(u"parentChannel", entry.parentChannel);
  dtm.SetAttribute(u"progId", entry.progId);
  dtm.SetAttribute(u"tag", entry.tag);
  dtm.SetAttribute(u"busAddress", com::FormatDecimal(entry.busAddress));
  xml::Node dataSet = dtm.AppendElement(kDataSet);
  dataSet.SetAttribute(u"size", com::FormatDecimal(static_cast<std::int64_t>(entry.dataSet.size())));
  // Megabytes of base64 in a large project: handed over as UTF-8, the file's own form.
  dataSet.AppendTextUtf8(WrapLines(EncodeBase64(entry.dataSet)));
  return dtm;
}

class Reader {
 public:
  explicit Reader(std::string fileName) : fileName_(std::move(fileName)) {}

  [[noreturn]] void Fail(const std::string& what) const {
    throw ProjectFileError("project file '" + fileName_ + "' is not a valid project: " + what);
  }

  std::u16string Required(const xml::Node& element, const char16_t* name, const std::string& where) const {
    auto value = element.GetAttribute(name);
    if (!value) Fail(where + " has no " + Narrow(name));
    return *value;
  }

  void ReadDtm(const xml::Node& element, const std::u16string* parentSystemTag, Project& project) {
    const std::string where = "Dtm number " + std::to_string(project.entries.size() + 1);
    ProjectEntry entry;
    entry.systemTag = Required(element, u"systemTag", where);
    entry.progId = Required(element, u"progId", where);
    entry.tag = Required(element, u"tag", where);
    if (entry.systemTag.empty() || entry.progId.empty()) Fail(where + " has an empty systemTag or progId");
    if (!systemTags_.insert(entry.systemTag).second)
      Fail(where + " repeats the system tag '" + Narrow(entry.systemTag) + "'");
    const auto address =
        com::ParseDecimalStrict(Required(element, u"busAddress", where), 0, kHighestBusAddress);
    if (!address) Fail(where + " has a bus address that is not a number from 0 to 126");
    entry.busAddress = static_cast<int>(*address);
    if (parentSystemTag) {
      entry.parentSystemTag = *parentSystemTag;
      entry.parentChannel = Required(element, u"parentChannel", where);
      // The channel would put both devices on one address of its bus.
      const auto [other, added] = addresses_.try_emplace(
          {entry.parentSystemTag, entry.parentChannel, entry.busAddress}, entry.systemTag);
      if (!added)
        Fail(where + " ('" + Narrow(entry.systemTag) + "') has bus address " +
             std::to_string(entry.busAddress) + ", which '" + Narrow(other->second) +
             "' has already under the same channel '" + Narrow(entry.parentChannel) + "' of '" +
             Narrow(entry.parentSystemTag) + "'");
    } else if (element.GetAttribute(u"parentChannel")) {
      Fail(where + " names a parent channel but has no parent");
    }

    const std::vector<xml::Node> dataSets = element.SelectNodes(kDataSet);
    if (dataSets.size() != 1) Fail(where + " must hold exactly one DataSet");
    const auto size =
        com::ParseDecimalStrict(Required(dataSets[0], u"size", where + " DataSet"), 0, kMaxDataSetBytes);
    if (!size) Fail(where + " has a DataSet size that is not a number");
    auto bytes = DecodeBase64(dataSets[0].TextUtf8());
    if (!bytes) Fail(where + " has a DataSet that is not valid base64");
    if (static_cast<std::int64_t>(bytes->size()) != *size)
      Fail(where + " has a DataSet of " + std::to_string(bytes->size()) + " bytes where " +
           std::to_string(*size) + " were stored (the file is cut or changed)");
    entry.dataSet = std::move(*bytes);

    for (const xml::Node& child : element.ChildElements()) {
      const std::u16string name = child.Name();
      if (name != kDtm && name != kDataSet) Fail(where + " holds an unknown element '" + Narrow(name) + "'");
    }
    const std::u16string systemTag = entry.systemTag;
    project.entries.push_back(std::move(entry));
    for (const xml::Node& child : element.SelectNodes(kDtm)) ReadDtm(child, &systemTag, project);
  }

 private:
  std::string fileName_;
  std::set<std::u16string> systemTags_;
  // (parent, channel, bus address) of every device below a channel, and the one that has it.
  std::map<std::tuple<std::u16string, std::u16string, int>, std::u16string> addresses_;
};

std::string ErrnoText() {
  return std::generic_category().message(errno);
}

// Whether a failed access or write says that this user may not write there (rather than that the
// place is missing or broken).
bool IsDenied(int error) {
  return error == EACCES || error == EPERM || error == EROFS;
}

std::filesystem::path FolderOf(const std::filesystem::path& file) {
  return file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path();
}

// The file a save would replace, when there is one. Refused: anything but a regular file (a save
// would put a regular file in its place), and a file whose mode lets nobody write it (decided by the
// mode bits, as root may write any file) or that this user may not write.
std::optional<struct stat> ExistingTarget(const std::string& path, const std::filesystem::path& target,
                                          const char* what) {
  struct stat status {};
  if (stat(target.c_str(), &status) != 0) {
    if (errno == ENOENT) return std::nullopt;
    throw ProjectFileError(std::string("cannot write ") + what + " '" + path + "': " + ErrnoText());
  }
  const std::string refused = std::string("cannot write ") + what + " '" + path + "': ";
  if (!S_ISREG(status.st_mode))
    throw ProjectFileError(refused + "it is " + KindOf(status.st_mode) +
                           ", not a regular file; nothing was changed");
  // Each name would be locked apart, and the first save would part them into two projects.
  if (status.st_nlink > 1)
    throw ProjectFileError(refused + "it has " + std::to_string(status.st_nlink) +
                           " names (hard links), which commands would lock and save apart; keep one "
                           "name (a symbolic link may point to it); nothing was changed");
  if ((status.st_mode & 0222) == 0) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(status.st_mode & 07777));
    throw NotWritableError(refused + "it is read-only (mode " + mode + "); nothing was changed");
  }
  if (access(target.c_str(), W_OK) != 0) {
    const std::string message = refused + ErrnoText() + "; nothing was changed";
    if (IsDenied(errno)) throw NotWritableError(message);
    throw ProjectFileError(message);
  }
  return status;
}

// A save's temporary file is ".NAME.saving-" and six characters of mkstemp: only such a file is a
// leftover of ours to remove.
constexpr std::string_view kSaving = ".saving-";
constexpr std::size_t kUniquePart = 6;

std::string TemporaryPattern(const std::filesystem::path& target) {
  return (FolderOf(target) / ("." + target.filename().string() + std::string(kSaving))).string() +
         std::string(kUniquePart, 'X');
}

bool IsTemporaryOf(const std::string& name, const std::string& targetName) {
  const std::string prefix = "." + targetName + std::string(kSaving);
  if (name.size() != prefix.size() + kUniquePart || !name.starts_with(prefix)) return false;
  return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

// A name made by a rename lasts a power cut only once its folder is synced. The file is in place
// either way, so a folder that cannot be synced leaves the save done.
void SyncFolder(const std::filesystem::path& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

std::filesystem::path FollowLinks(const std::string& path) {
  namespace fs = std::filesystem;
  constexpr int kMostLinks = 40;  // as the system allows; a loop ends here
  fs::path target(path);
  std::error_code error;
  for (int hop = 0; hop < kMostLinks && fs::is_symlink(target, error); ++hop) {
    const fs::path next = fs::read_symlink(target, error);
    if (error) break;
    target = next.is_absolute() ? next : target.parent_path() / next;
  }
  return target;
}

std::string ProjectToXml(const Project& project) {
  xml::Document document;
  document.LoadXml(u"<?xml version='1.0' encoding='UTF-8' ?><DtmFrameProject/>");
  xml::Node root = document.DocumentElement();
  root.SetAttribute(u"version", kVersion);
  if (!project.devicesId.empty()) root.SetAttribute(kDevicesId, com::FromUtf8(project.devicesId));
  std::map<std::u16string, xml::Node> elements;
  for (const ProjectEntry& entry : project.entries) {
    xml::Node parent = root;
    if (!entry.parentSystemTag.empty()) {
      const auto it = elements.find(entry.parentSystemTag);
      if (it == elements.end())
        throw ProjectFileError("the project lists '" + Narrow(entry.systemTag) + "' before its parent");
      parent = it->second;
    }
    elements[entry.systemTag] = AppendEntry(parent, entry);
  }
  std::string text = document.XmlUtf8();
  text += '\n';
  return text;
}

Project ProjectFromXml(const std::string& utf8, const std::string& fileName) {
  Reader reader(fileName);
  xml::Document document;
  const xml::Node root = LoadStoredRoot(document, utf8, kRoot, kVersion, "project",
                                        [&reader](const std::string& what) { reader.Fail(what); });
  Project project;
  project.devicesId = Narrow(root.GetAttribute(kDevicesId).value_or(u""));
  for (const xml::Node& child : root.ChildElements()) {
    if (child.Name() != kDtm) reader.Fail("unknown element '" + Narrow(child.Name()) + "'");
    reader.ReadDtm(child, nullptr, project);
  }
  return project;
}

void CheckProjectWritable(const std::string& path, const char* what) {
  const std::filesystem::path target = FollowLinks(path);
  ExistingTarget(path, target, what);
  const std::string folder = FolderOf(target).string();
  if (access(folder.c_str(), W_OK | X_OK) != 0) {
    const std::string message =
        std::string("cannot write ") + what + " '" + path + "': folder '" + folder + "': " + ErrnoText();
    if (IsDenied(errno)) throw NotWritableError(message);
    throw ProjectFileError(message);
  }
}

void CheckNewProjectFile(const std::string& path, bool force) {
  std::error_code error;
  if (!force && std::filesystem::exists(path, error) && !std::filesystem::is_directory(path, error))
    throw ProjectFileError("project file '" + path + "' exists; --force replaces it");
  CheckProjectWritable(path);
  CheckDevicesOfNewProject(path);
}

void WriteFileAtomically(const std::string& path, const std::string& content, const char* what,
                         const NewFile& made) {
  const std::filesystem::path target = FollowLinks(path);
  const std::optional<struct stat> existing = ExistingTarget(path, target, what);
  std::string temp = TemporaryPattern(target);
  const int fd = mkstemp(temp.data());
  if (fd < 0) throw ProjectFileError(std::string("cannot write ") + what + " '" + path + "': " + ErrnoText());
  std::size_t done = 0;
  errno = 0;
  while (done < content.size()) {
    const ssize_t n = write(fd, content.data() + done, content.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  std::string failure;  // the first step that failed
  if (done != content.size()) failure = errno ? ErrnoText() : "short write";
  // The file keeps its owner where the process may give it, and its mode; the owner first, as a change
  // of owner clears the set-id bits.
  if (failure.empty() &&
      fchown(fd, existing ? existing->st_uid : made.uid, existing ? existing->st_gid : made.gid) != 0) {
    // Not ours to give: the file is the writer's from now on.
  }
  const mode_t mode = existing ? existing->st_mode & 07777 : static_cast<mode_t>(made.mode);
  if (failure.empty() && (fsync(fd) != 0 || fchmod(fd, mode) != 0)) failure = ErrnoText();
  if (close(fd) != 0 && failure.empty()) failure = ErrnoText();
  if (failure.empty() && rename(temp.c_str(), target.c_str()) != 0) failure = ErrnoText();
  if (!failure.empty()) {
    unlink(temp.c_str());
    throw ProjectFileError(std::string("cannot write ") + what + " '" + path + "': " + failure +
                           (existing ? " (the previous file is unchanged)" : " (no file was made)"));
  }
  SyncFolder(FolderOf(target));
}

void RemoveLeftoverSaves(const std::string& path) {
  namespace fs = std::filesystem;
  const fs::path target = FollowLinks(path);
  const std::string name = target.filename().string();
  std::error_code error;
  for (fs::directory_iterator it(FolderOf(target), error), end; !error && it != end; it.increment(error)) {
    const std::string entry = it->path().filename().string();
    struct stat status {};
    // A symbolic link of that name is no file of ours: only a regular file goes.
    if (IsTemporaryOf(entry, name) && lstat(it->path().c_str(), &status) == 0 && S_ISREG(status.st_mode))
      unlink(it->path().c_str());
  }
}

void SyncFolderOf(const std::string& file) {
  SyncFolder(FolderOf(file));
}

NewFile BesideProject(const std::string& projectPath) {
  struct stat project {};
  if (stat(FollowLinks(projectPath).c_str(), &project) != 0) return {};  // a new project's
  return {project.st_mode & kReadWriteBits, project.st_uid, project.st_gid};
}

bool HoldsProject(const std::string& path) {
  return HoldsDocument(path, kRoot);
}

bool HoldsDocument(const std::string& path, const char16_t* root) {
  // A FIFO would be read until someone writes.
  struct stat status {};
  if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
  std::ifstream in(path, std::ios::binary);
  char head[256] = {};
  in.read(head, sizeof head);
  const std::string_view start(head, static_cast<std::size_t>(in.gcount()));
  // Only a file that opens like XML is read whole: a log file (or anything else) is never loaded.
  const std::size_t first = start.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos || start[first] != '<') return false;
  in.clear();  // a file shorter than the head ended the read
  in.seekg(0);
  const std::string content{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  xml::Document document;
  return document.LoadXmlUtf8(content) && document.DocumentElement().Name() == root;
}

void WriteProjectFile(const std::string& path, const Project& project) {
  WriteFileAtomically(path, ProjectToXml(project));
}

std::string ReadWholeFile(const std::string& path, const char* what) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0)
    throw ProjectFileError(std::string("cannot open ") + what + " '" + path + "': " + ErrnoText());
  // A FIFO or a device would be read until someone writes or without end.
  if (!S_ISREG(status.st_mode))
    throw ProjectFileError(std::string(what) + " '" + path + "' is " + KindOf(status.st_mode) + ", not a " +
                           what);
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ProjectFileError(std::string("cannot open ") + what + " '" + path + "': " + ErrnoText());
  // Read into room for the whole file at once: a large project is megabytes, and a growing buffer
  // would copy them over and over.
  std::string content;
  content.reserve(static_cast<std::size_t>(status.st_size));
  char chunk[64 * 1024];
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0)
    content.append(chunk, static_cast<std::size_t>(in.gcount()));
  if (in.bad()) throw ProjectFileError(std::string("cannot read ") + what + " '" + path + "'");
  return content;
}

Project ReadProjectFile(const std::string& path) {
  return ProjectFromXml(ReadWholeFile(path, "project file"), path);
}

}  // namespace frame
