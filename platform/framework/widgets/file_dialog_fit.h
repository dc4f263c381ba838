// Qt's own file dialog sizes the columns of its detail view for short
// sample texts ("128.88 GB", "mp3Folder") and opens no wider than its
// layout asks, so that sizes, types and dates show cut. This makes it open
// wide enough for them.
#pragma once

class QFileDialog;

namespace morvane::framework {

// Before the dialog first shows, each of the Size, Type and Date columns
// becomes as wide as the widest text it usually shows, the side bar as wide
// as its places, and the dialog as wide as they need; once a folder's files
// are listed, the columns widen to what they show and the dialog with them.
// Nothing grows past the screen (the view scrolls then), and a dialog of
// the desktop's own, which has no such view, is left as it is.
void fitFileDialogToColumns(QFileDialog& dialog);

} // namespace morvane::framework
