// The registry file: class entries kept as XML, read fresh on every call, replaced atomically.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "com/registry.h"
#include "com/text.h"
#include "xml/dom.h"

#ifndef KRN_DEFAULT_REGISTRY
// Keeps class entries in an XML file that acts as the only state: a Registry object holds just the
// path. Lookups parse the whole file through ReadFile and search the resulting vector. Add and
// Remove go through Modify, which takes a lock file, reads, applies the change and replaces the
// file by rename. Readers take no lock and rely on that rename to see a complete file. Failures to
// read, parse, lock or write are thrown as std::runtime_error naming the path.
#define KRN_DEFAULT_REGISTRY "dtm-registry.xml"
#endif

namespace com {

namespace {

constexpr char16_t kRootName[] = u"ClassRegistry";
constexpr char16_t kClassName[] = u"Class";
constexpr char16_t kCategoryName[] = u"Category";

// The text attributes of an entry, in the order they are written.
struct TextField {
  const char16_t* attribute;
  std::u16string ClassEntry::*member;
};
// ReadFile and Serialise both walk this table, so a text field added here is read and written
// alike. The attribute names are part of the file format.
constexpr TextField kTextFields[] = {
    {u"progId", &ClassEntry::progId},
    {u"versionIndependentProgId", &ClassEntry::versionIndependentProgId},
    {u"name", &ClassEntry::name},
    {u"threading", &ClassEntry::threading},
};

[[noreturn]] void Invalid(const std::string& path, const std::string& why) {
  throw std::runtime_error("The registry file " + path + " is not valid: " + why);
}

// A missing attribute and an unparsable one fail alike. One bad GUID rejects the whole file, which
// keeps Modify from writing back a list that lacks the entry.
GUID ParseGuidAttribute(const std::string& path, const xml::Node& element, const char16_t* attribute) {
  const auto text = element.GetAttribute(attribute);
  const auto guid = text ? GUID::Parse(*text) : std::nullopt;
  if (!guid) Invalid(path, "a " + Narrow(element.Name()) + " element has no valid " + Narrow(attribute));
  return *guid;
}

std::vector<ClassEntry> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    // Only a missing file counts as empty. Any other open error must throw, or Modify would take
    // the registry for empty and replace it.
    if (errno == ENOENT) return {};  // no file yet: nothing registered
    throw std::runtime_error("The registry file " + path +
                             " cannot be read: " + std::generic_category().message(errno));
  }
  std::ostringstream content;
  content << in.rdbuf();
  // A file of zero length is also an empty registry; it would not parse as XML.
  if (content.str().empty()) return {};

  xml::Document doc;
  xml::ParseError error;
  if (!doc.LoadXml(FromUtf8(content.str()), &error))
    Invalid(path, Narrow(error.description) + " at offset " + std::to_string(error.offset));
  const xml::Node root = doc.DocumentElement();
  if (root.Name() != kRootName) Invalid(path, "its root element is not " + Narrow(kRootName));

  std::vector<ClassEntry> entries;
  for (const xml::Node& element : root.ChildElements()) {
    // Elements with other names are skipped and not kept in the entries, so the next Add or Remove
    // writes the file without them.
    if (element.Name() != kClassName) continue;
    ClassEntry entry;
    entry.clsid = ParseGuidAttribute(path, element, u"clsid");
    for (const auto& field : kTextFields)
      entry.*field.member = element.GetAttribute(field.attribute).value_or(u"");
    entry.modulePath = Narrow(element.GetAttribute(u"module").value_or(u""));
    for (const xml::Node& category : element.ChildElements())
      if (category.Name() == kCategoryName)
        entry.categories.push_back(ParseGuidAttribute(path, category, u"id"));
    entries.push_back(std::move(entry));
  }
  return entries;
}

std::string Serialise(const std::vector<ClassEntry>& entries) {
  xml::Document doc;
  xml::Node root = doc.CreateRoot(kRootName);
  for (const ClassEntry& entry : entries) {
    root.AppendText(u"\n  ");  // one class per line, for people reading the file
    xml::Node element = root.AppendElement(kClassName);
    element.SetAttribute(u"clsid", entry.clsid.ToString());
    for (const auto& field : kTextFields) element.SetAttribute(field.attribute, entry.*field.member);
    element.SetAttribute(u"module", FromUtf8(entry.modulePath));
    for (const GUID& category : entry.categories)
      element.AppendElement(kCategoryName).SetAttribute(u"id", category.ToString());
  }
  // Puts the closing root tag on its own line; with no entries the root stays without text.
  if (!entries.empty()) root.AppendText(u"\n");
  return ToUtf8(doc.Xml()) + "\n";
}

// Writes a temporary file beside the target and renames it over the target, so that a reader sees
// either the old or the new registry, never a part of one.
void WriteFileAtomically(const std::string& path, const std::string& content) {
  // mkstemp replaces the six X characters with a unique suffix. The file lies in the target's
  // directory because rename cannot move it across file systems.
  std::string temp = path + ".XXXXXX";
  const int fd = mkstemp(temp.data());
  if (fd < 0)
    throw std::runtime_error("The registry file " + path +
                             " cannot be written: " + std::generic_category().message(errno));
  std::size_t done = 0;
  // write may accept only part of the data, so the loop goes on from the bytes done: with 100
  // bytes and 60 accepted, the next call sends the last 40. An interrupted call is repeated.
  while (done < content.size()) {
    const ssize_t n = write(fd, content.data() + done, content.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  // The content is flushed to disk before the rename, so that the new name does not come to stand
  // for unwritten data. mkstemp creates the file for its owner only; 0644 lets other users read
  // the registry.
  const bool ok = done == content.size() && fsync(fd) == 0 && fchmod(fd, 0644) == 0;
  // close may change errno, so the value is saved before it. When ok is true the failure came from
  // rename, and the current errno is the one to report.
  const int savedErrno = errno;
  close(fd);
  if (!ok || rename(temp.c_str(), path.c_str()) != 0) {
    const std::string why = std::generic_category().message(ok ? errno : savedErrno);
    unlink(temp.c_str());
    throw std::runtime_error("The registry file " + path + " cannot be written: " + why);
  }
}

// Holds the lock file beside the registry for one read-modify-write, across processes (flock).
class FileLock {
 public:
  explicit FileLock(const std::string& registryPath) {
    // The lock needs a file of its own: rename puts a new file at the registry's path, so a lock
    // on the registry itself would stay with the old one.
    const std::string lockPath = registryPath + ".lock";
    // Each FileLock opens the file anew and flock belongs to that opening, so two threads of one
    // process exclude each other as well. O_CLOEXEC keeps a program started meanwhile from
    // inheriting the descriptor and holding the lock.
    fd_ = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0)
      throw std::runtime_error("The registry lock " + lockPath +
                               " cannot be opened: " + std::generic_category().message(errno));
    while (flock(fd_, LOCK_EX) != 0) {
      if (errno == EINTR) continue;
      const std::string why = std::generic_category().message(errno);
      // The destructor does not run when a constructor throws, so the descriptor is closed here.
      close(fd_);
      throw std::runtime_error("The registry lock " + lockPath + " cannot be taken: " + why);
    }
  }
  // Closing the descriptor gives up the lock. The lock file itself stays for the next user.
  ~FileLock() { close(fd_); }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  int fd_ = -1;
};

template <class Change>
void Modify(const std::string& path, Change&& change) {
  // The lock must come before the read: two processes that read the same list and then wrote in
  // turn would lose the first one's change. If reading or the change throws, nothing is written.
  FileLock lock(path);
  std::vector<ClassEntry> entries = ReadFile(path);
  change(entries);
  WriteFileAtomically(path, Serialise(entries));
}

// ProgIDs compare without regard to ASCII case, as registry keys do.
bool SameProgId(const std::u16string& a, const std::u16string& b) {
  // Upper and lower case ASCII letters lie 32 apart, as 'A' (65) and 'a' (97); other characters
  // compare exactly.
  auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [&](char16_t x, char16_t y) { return lower(x) == lower(y); });
}

}  // namespace

Registry::Registry(std::string path) : path_(std::move(path)) {}

std::string Registry::DefaultPath() {
  const char* fromEnvironment = std::getenv("KRN_REGISTRY");
  // A variable that is set but empty counts as unset.
  return fromEnvironment && *fromEnvironment ? fromEnvironment : KRN_DEFAULT_REGISTRY;
}

std::vector<ClassEntry> Registry::All() const {
  return ReadFile(path_);
}

void Registry::Add(const ClassEntry& entry) {
  Modify(path_, [&entry](std::vector<ClassEntry>& entries) {
    auto it = std::find_if(entries.begin(), entries.end(),
                           [&](const ClassEntry& e) { return e.clsid == entry.clsid; });
    // Replacing in place keeps the entry's position in the file, and with it the order in which
    // FindByProgId meets the entries.
    if (it != entries.end())
      *it = entry;
    else
      entries.push_back(entry);
  });
}

void Registry::Remove(const GUID& clsid) {
  Modify(path_, [&clsid](std::vector<ClassEntry>& entries) {
    std::erase_if(entries, [&](const ClassEntry& e) { return e.clsid == clsid; });
  });
}

std::optional<ClassEntry> Registry::FindByClsid(const GUID& clsid) const {
  // The list is a temporary that lives until the loop ends, so the match is moved out of it
  // instead of copied.
  for (ClassEntry& entry : All())
    if (entry.clsid == clsid) return std::move(entry);
  return std::nullopt;
}

std::optional<ClassEntry> Registry::FindByProgId(const std::u16string& progId) const {
  // An entry without a ProgID attribute holds an empty text, which an empty search would match.
  if (progId.empty()) return std::nullopt;
  // The first match in file order wins, which matters when two versions share one
  // version-independent ProgID.
  for (ClassEntry& entry : All())
    if (SameProgId(entry.progId, progId) || SameProgId(entry.versionIndependentProgId, progId))
      return std::move(entry);
  return std::nullopt;
}

std::vector<ClassEntry> Registry::ListByCategory(const GUID& category) const {
  std::vector<ClassEntry> found = All();
  // Drops the entries that do not list the category; the rest keep their file order.
  std::erase_if(found, [&](const ClassEntry& e) {
    return std::find(e.categories.begin(), e.categories.end(), category) == e.categories.end();
  });
  return found;
}

}  // namespace com
