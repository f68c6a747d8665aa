// A DTM's exported document as the bus-address tests copy it: taken, its bus address changed,
// imported into another DTM, and what the frame was told about it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fdt/dtm.h"
#include "frame/host/frame_host.h"
#include "frame/host/frame_site.h"
#include "xml/dom.h"

namespace frame {

inline std::u16string Export(DtmInstance& instance) {
  std::u16string document;
  EXPECT_EQ(instance.dtm.As<fdt::IDtmParameter>()->GetParameters(u"", &document), S_OK);
  return document;
}

inline std::u16string WithAddress(const std::u16string& document, const std::u16string& address) {
  xml::Document changed;
  EXPECT_TRUE(changed.LoadXml(document));
  changed.SelectSingleNode(u"//MasterSlaveBus").SetAttribute(u"busAddress", address);
  return changed.Xml();
}

// Imports the document into the instance; true when it was taken.
inline bool Import(DtmInstance& instance, const std::u16string& document) {
  VARIANT_BOOL ok = VARIANT_FALSE;
  EXPECT_EQ(instance.dtm.As<fdt::IDtmParameter>()->SetParameters(u"", document, &ok), S_OK);
  return ok != VARIANT_FALSE;
}

inline std::u16string AddressOf(DtmInstance& instance) {
  xml::Document document;
  EXPECT_TRUE(document.LoadXml(Export(instance)));
  return document.SelectSingleNode(u"//MasterSlaveBus/@busAddress").Text();
}

// The error messages the instance sent the frame.
inline std::vector<std::u16string> ErrorsOf(CFrameHost& host, const DtmInstance& instance) {
  std::vector<std::u16string> errors;
  for (const auto& [systemTag, text] : host.Site().Errors())
    if (systemTag == instance.entry.systemTag) errors.push_back(text);
  return errors;
}

}  // namespace frame
