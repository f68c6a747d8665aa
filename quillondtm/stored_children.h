// The DTMs a line knows below its channel, as the text its data set keeps under kChildrenKey: a line
// loaded again reads their addresses from them before the frame announces any of them.
#pragma once

#include <set>
#include <string>
#include <string_view>

namespace quillon {

// A repository entry of its own: lines stored without it load as lines that know no child.
inline constexpr std::u16string_view kChildrenKey = u"m_channel.m_oChildren";

std::u16string ChildrenText(const std::set<std::u16string>& children);
// The system tags the text names; a text that is no such list names none.
std::set<std::u16string> ParseChildren(const std::u16string& text);

}  // namespace quillon
