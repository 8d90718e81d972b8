// The document of the postal lookup window: the rules of PostalLookup as
// operations that return what they changed and tell every view, with the
// focus the window is asked to move apart from the changes.
#pragma once

#include <string_view>

#include "core/contacts/postal_lookup.h"
#include "core/forms/document.h"

namespace zentavo::core {

enum class PostalChange {
  Lists,   // the three lists and their choices
  Codes,   // the code boxes, their source's ground and the commands' tooltips
  Quick,   // the rows of the quick list
  Search,  // the quick search text
};
using PostalChanges = Changes<PostalChange>;

enum class PostalFocus { QuickList, Towns };

class PostalDocument : public Document<PostalChange, PostalFocus> {
 public:
  PostalDocument(store::Workspace& ws, Session& session, Question ask);

  PostalLookup& lookup() { return m_lookup; }

  PostalChanges open();
  // A pick in list 0 (provinces), 1 (districts) or 2 (towns).
  PostalChanges pick(int level, std::string_view name);
  PostalChanges listsFocused();
  PostalChanges quickRowChanged();
  PostalChanges quickListFocused();
  // The quick search box left after an edit; the focus goes to the quick list
  // when it shows rows, else to the towns.
  PostalChanges quickSearch(std::string_view text);
  PostalChanges leaveCode(CodeBox box);
  PostalChanges copyRow();
  PostalChanges deleteRow();
  PostalChanges addToQuickList();

 private:
  PostalLookup m_lookup;
};

}  // namespace zentavo::core
