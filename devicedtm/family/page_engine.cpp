#include "devicedtm/family/page_engine.h"

#include "com/text.h"
#include "devicedtm/family/view_data_builder.h"
#include "dtmbase/logger.h"

namespace krn40::pages {
// An unbound utilities object or one without a provider may throw here: that is "not connected".
bool Connected(CProfibusPAUtilities& device) {
  try {
    return device.IsConnected();
  } catch (...) {
    return false;
  }
}

std::u16string ReadOrEmpty(CProfibusPAUtilities& device, const Address& address) {
  try {
    return device.ReadFromDevice(static_cast<std::uint8_t>(address.slot),
                                 static_cast<std::uint8_t>(address.index));
  } catch (...) {
    return {};  // the element goes out empty; the page goes on
  }
}

namespace {

std::u16string WriteFailure(std::string_view handler, const Address& address) {
  return com::FromUtf8(handler) + u": writing (" + com::FormatDecimal(address.slot) + u", " +
         com::FormatDecimal(address.index) + u") failed";
}

bool Applies(const WriteCondition& when, Attributes attributes) {
  if (when.attribute == 0) return true;
  return (AttributeText(attributes, when.attribute) == when.equals) == when.equal;
}

}  // namespace

bool WriteOrLog(CProfibusPAUtilities& device, const Address& address, const std::u16string& value,
                std::string_view handler, const std::u16string& tag) {
  // A failed write is not answered to the control (it expects (0, "")), so the log keeps it.
  try {
    device.WriteToDevice(static_cast<std::uint8_t>(address.slot), static_cast<std::uint8_t>(address.index),
                         value);
    return true;
  } catch (const CBaseException& error) {
    KRN_LOG(LOG_LEVEL_ERROR, tag, WriteFailure(handler, address), error.GetMessage());
  } catch (const ComError& error) {
    KRN_LOG(LOG_LEVEL_ERROR, tag, WriteFailure(handler, address), error.description);
  } catch (...) {
    KRN_LOG(LOG_LEVEL_ERROR, tag, WriteFailure(handler, address), u"");
  }
  return false;
}

void RunRead(const ReadPage& page, CProfibusPAUtilities& device, Attributes attributes, PageReply& reply,
             const std::u16string& tag) {
  try {
    if (!Connected(device)) return;
    const std::int32_t slot = SelectSlot(page.selector, attributes);
    std::vector<std::u16string> values;
    values.reserve(page.reads.size());
    auto select = page.selects.begin();
    for (std::size_t n = 0; n < page.reads.size(); ++n) {
      for (; select != page.selects.end() && select->read == n; ++select)
        WriteOrLog(device, Resolve(select->to, slot), select->value, page.handler, tag);
      values.push_back(ReadOrEmpty(device, Resolve(page.reads[n], slot)));
    }

    CViewDataBuilder builder;
    for (const ReplyElement& element : page.reply)
      builder.AddControlData(element.tag,
                             element.read == kNoRead ? std::u16string() : values.at(element.read), u"", true,
                             false);
    // Take the text before touching the reply, so that code and document change together.
    std::u16string document = builder.GetXML();
    reply.code = page.code * 100;
    reply.text = std::move(document);
  } catch (...) {
    // The reply stays as the dispatcher preset it.
  }
}

void RunWrite(const WritePage& page, CProfibusPAUtilities& device, Attributes attributes,
              const std::u16string& tag) {
  try {
    if (!Connected(device)) return;
    const std::int32_t slot = SelectSlot(page.selector, attributes);
    for (const WriteValue& write : page.writes) {
      if (!Applies(write.when, attributes)) continue;
      const std::u16string_view text = AttributeText(attributes, write.attribute);
      if ((page.skipNone || write.skipNone) && text == u"None") continue;
      WriteOrLog(device, Resolve(write.to, slot), std::u16string(text), page.handler, tag);
    }
  } catch (...) {
    // Nothing of a write page reaches the dispatcher.
  }
}

}  // namespace krn40::pages
