/*
 * Lets Qt controls and items hand back the exact bytes they were given for as long as what they
 * show has not changed. Each setter stores the bytes together with the text read back from the
 * control: as dynamic properties on widgets, or as extra data roles on list and table items. Each
 * getter compares the control's current text with that stored text. It then returns either the
 * stored bytes or the conversion of what is shown now.
 */
#include "framework/widgets/kept_text.h"

#include "framework/widgets/utf8_text.h"

#include <QComboBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTableWidgetItem>

namespace morvane::framework {

namespace {

constexpr const char* BytesProperty = "morvaneKeptBytes";
constexpr const char* ShownProperty = "morvaneKeptShown";
// Roles of an item's data that no view draws.
constexpr int BytesRole = Qt::UserRole + 0x4B42;
constexpr int ShownRole = BytesRole + 1;

QByteArray byteArray(std::string_view bytes)
{
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string keptOrTyped(const QVariant& bytes, const QVariant& shown, const QString& now)
{
    // A control never given bytes has no valid bytes property, and an edited one shows text that
    // differs from the stored text; in both cases the current text is converted.
    if (!bytes.isValid() || shown.toString() != now)
        return fromQString(now);
    const QByteArray kept = bytes.toByteArray();
    return std::string(kept.constData(), static_cast<std::size_t>(kept.size()));
}

void keep(QObject& control, std::string_view bytes, const QString& shown)
{
    control.setProperty(BytesProperty, byteArray(bytes));
    control.setProperty(ShownProperty, shown);
}

std::string kept(const QObject& control, const QString& now)
{
    return keptOrTyped(control.property(BytesProperty), control.property(ShownProperty), now);
}

template <class Item> void setItemText(Item& item, std::string_view bytes)
{
    item.setText(toQString(bytes));
    item.setData(BytesRole, byteArray(bytes));
    item.setData(ShownRole, item.text());
}

template <class Item> std::string itemText(const Item& item)
{
    return keptOrTyped(item.data(BytesRole), item.data(ShownRole), item.text());
}

} // namespace

void setKeptText(QLineEdit& box, std::string_view bytes)
{
    box.setText(toQString(bytes));
    keep(box, bytes, box.text());
}

std::string keptText(const QLineEdit& box)
{
    return kept(box, box.text());
}

void setKeptText(QPlainTextEdit& box, std::string_view bytes)
{
    box.setPlainText(toQString(bytes));
    keep(box, bytes, box.toPlainText());
}

std::string keptText(const QPlainTextEdit& box)
{
    return kept(box, box.toPlainText());
}

void setKeptEditText(QComboBox& box, std::string_view bytes)
{
    box.setEditText(toQString(bytes));
    keep(box, bytes, box.currentText());
}

std::string keptCurrentText(const QComboBox& box)
{
    return kept(box, box.currentText());
}

void setKeptTextValue(QInputDialog& dialog, std::string_view bytes)
{
    dialog.setTextValue(toQString(bytes));
    keep(dialog, bytes, dialog.textValue());
}

std::string keptTextValue(const QInputDialog& dialog)
{
    return kept(dialog, dialog.textValue());
}

void setKeptText(QListWidgetItem& item, std::string_view bytes)
{
    setItemText(item, bytes);
}

std::string keptText(const QListWidgetItem& item)
{
    return itemText(item);
}

void addKeptItem(QListWidget& list, std::string_view bytes)
{
    // Constructed with the list as its parent, the item is appended to the list, which then owns
    // it.
    setKeptText(*new QListWidgetItem(&list), bytes);
}

void setKeptText(QTableWidgetItem& item, std::string_view bytes)
{
    setItemText(item, bytes);
}

std::string keptText(const QTableWidgetItem& item)
{
    return itemText(item);
}

std::string keptPath(const QString& chosen, std::string_view proposed)
{
    if (proposed.empty())
        return fromQString(chosen);
    if (chosen == toQString(proposed))
        return std::string(proposed);
    // With no slash, rfind gives npos and npos + 1 wraps to zero, so the folder is empty and the
    // whole choice is converted; "/home/a/x.osc" gives the folder "/home/a/".
    const std::string_view folder = proposed.substr(0, proposed.rfind('/') + 1);
    const QString shownFolder = toQString(folder);
    if (folder.empty() || !chosen.startsWith(shownFolder))
        return fromQString(chosen);
    // Only the part after the proposed folder is converted, so folder bytes that are not UTF-8
    // survive when the user changes just the file name.
    return std::string(folder) + fromQString(chosen.mid(shownFolder.size()));
}

} // namespace morvane::framework
