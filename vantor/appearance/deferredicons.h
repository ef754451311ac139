#pragma once

namespace vantor {

// The style's standard icons, made the first time one is drawn or measured rather than when a
// widget asks for it. Qt reads them from image files whose format it finds by asking every
// image plugin, which loads all of those plugins into a program that shows none of these icons
// when it starts (the menu bar asks for its overflow arrow as it is made). Call once, after the
// application object exists.
void DeferStandardIcons();

} // namespace vantor
