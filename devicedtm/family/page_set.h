// The pages of one device DTM by command code, and the one read path and the one write path that run
// them for every device of the family. Most pages are rows; a device adds pages of its own where a
// row cannot say it: a read page that the request builds (a parameter chosen by its names) and a
// write page with a sequence of its own (a table download).
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "devicedtm/family/command_request.h"
#include "devicedtm/family/page_engine.h"
#include "devicedtm/family/page_rows.h"
#include "dtmbase/dpv1/profibus_pa_utilities.h"

namespace family::pages {

// A read page built from each request: `build` makes the page of one request; `attributes` says
// what the request's attributes hold, for the page list.
struct RequestReadPage {
  std::u16string attributes;
  std::function<ReadPage(const UIRequest& request)> build;
};
// The attributes of a read page that chooses its one parameter by names, as every device's
// parameter-value monitor does.
inline constexpr char16_t kParameterByNameAttributes[] =
    u"Attribute1 the block's name and Attribute2 the parameter's name, as the control's monitor lists "
    u"them (each whole, case included); the one parameter they name is read";
// A write page of its own: `run` writes on a connected device and logs its failed writes under `tag`;
// `attributes` says what the request's attributes hold and where they go, for the page list.
struct OwnWritePage {
  std::string_view handler;
  std::u16string attributes;
  std::function<void(CProfibusPAUtilities& device, const UIRequest& request, const std::u16string& tag)> run;
  int lastAttribute = 0;  // the last request attribute `run` takes: a value given beyond it is refused
};

struct PageSet {
  std::map<std::int32_t, ReadPage> reads;
  std::map<std::int32_t, RequestReadPage> requestReads;
  std::map<std::int32_t, WritePage> writes;
  std::map<std::int32_t, OwnWritePage> ownWrites;
  // The byte counts of the device's parameters the write pages check their values against; null
  // where the DTM knows none.
  ParameterBytes parameterBytes;

  // Every page by its code; a code already taken keeps its first page.
  void Add(std::vector<ReadPage> pages);
  void Add(std::vector<WritePage> pages);
  // The row page of a code, or nullptr.
  const ReadPage* FindRead(std::int32_t code) const;
  const WritePage* FindWrite(std::int32_t code) const;
};

using ReadPageFamily = std::vector<ReadPage> (*)();
using WritePageFamily = std::vector<WritePage> (*)();
// A page set of row pages from a device's page families.
PageSet BuildPageSet(std::initializer_list<ReadPageFamily> reads,
                     std::initializer_list<WritePageFamily> writes);

// Why the page of request.m_nCode cannot run the request as given: a block selector that names no
// block of the page, a value given beyond the attributes a write page takes (which it would drop
// unseen), or names of a read page built from the request that name no parameter. Nothing when it
// can run, or when no page serves the code. Checked before a request is queued, so that a control is
// refused at once, and again by the run below.
// The last request attribute the write page of `code` takes (its values', their conditions' and its
// block selector's); 0 when it takes none or no write page serves the code.
int LastWriteAttribute(const PageSet& pages, std::int32_t code);

struct RequestRefusal {
  std::string_view handler;
  std::u16string reason;
  // "<handler>: <reason>; nothing written" (or "nothing read").
  std::u16string Text(bool write) const;
};
std::optional<RequestRefusal> RequestProblem(const PageSet& pages, const UIRequest& request, bool write);

// Run the page of request.m_nCode; false when no page serves the code. A request with a problem (above)
// is logged as an error under `tag` and touches nothing. A device that is not
// connected is neither read nor written; single accesses that fail stay inside the page (and the
// log). A read page checks the length of each parameter `known` gives (the data-set variables).
bool RunReadPage(const PageSet& pages, CProfibusPAUtilities& device, const UIRequest& request,
                 PageReply& reply, const std::u16string& tag, std::span<const DataSetVariable> known = {});
// The parameters a write may have reached, also one that failed; `everything` when it may have
// written any (a device's own write page).
struct WrittenParameters {
  std::vector<Address> addresses;
  bool everything = false;
  bool Any() const { return everything || !addresses.empty(); }
};
// What a write page run did: whether a page serves the code, and what may have reached the device.
struct WriteRun {
  bool served = false;
  WrittenParameters written;
};
WriteRun RunWritePage(const PageSet& pages, CProfibusPAUtilities& device, const UIRequest& request,
                      const std::u16string& tag);

}  // namespace family::pages
