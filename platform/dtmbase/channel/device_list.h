// CDtmDeviceList: the frame's request to set the bus addresses of the DTMs below a channel, parsed
// into one entry per child (see fdt/channel_services.h for the document), and the answer built from
// it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "xml/dom.h"

using CBusAddressList = std::vector<std::u16string>;

class CDtmDeviceList {
 public:
  struct Entry {
    std::u16string systemTag;
    CBusAddressList busAddresses;  // the fdt:busAddress texts in document order
    std::u16string errorDescription;
    bool errorInfo = false;
  };

  // Raises CBaseException ERR_INVALID_XML for a text that is not XML.
  static CDtmDeviceList Parse(const std::u16string& document);

  std::vector<Entry>& Entries() { return entries_; }
  const std::vector<Entry>& Entries() const { return entries_; }
  void SetError(std::size_t entry, const std::u16string& description);

  // The request document with errorDescription / errorInfo on each entry that has an error.
  std::u16string ToXml() const;

 private:
  std::unique_ptr<xml::Document> document_;
  std::vector<xml::Node> nodes_;  // the DtmDevice element of each entry
  std::vector<Entry> entries_;
};
