#pragma once
// What screen readers see of the text view.

namespace textview {

// Makes Qt's accessibility ask us for the interface of every text view (once per program).
void installAccessibility();

}  // namespace textview
