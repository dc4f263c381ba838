#include "framework/widgets/text_fit.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <algorithm>

namespace morvane::framework {

namespace {

// The name of the property that holds a one-line edit's widest text.
constexpr const char* WidestTextProperty = "morvaneWidestText";

// A one-line edit draws its text this far inside its contents on each side
// (the edit's own fixed margins), and keeps a pixel for the cursor.
constexpr int LineEditHorizontalMargin = 2;
constexpr int LineEditVerticalMargin = 1;
constexpr int CursorWidth = 1;

QSize textSize(const QWidget& control, const QString& text)
{
    return control.fontMetrics().size(Qt::TextShowMnemonic, text);
}

QSize labelSize(const QLabel& label)
{
    if (label.text().isEmpty())
        return {};
    if (label.wordWrap())
        return {0, label.heightForWidth(label.width())};
    return label.sizeHint();
}

// The caption with the style's button margin on either side, so that it
// never touches the button's edges.
QSize pushButtonSize(const QPushButton& button)
{
    if (button.text().isEmpty())
        return {};
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = button.text();
    if (button.autoDefault() || button.isDefault())
        option.features |= QStyleOptionButton::AutoDefaultButton;
    const QStyle* style = button.style();
    const QRect contents = style->subElementRect(QStyle::SE_PushButtonContents, &option, &button);
    const int margin = style->pixelMetric(QStyle::PM_ButtonMargin, &option, &button);
    const QSize text = textSize(button, button.text());
    return {button.width() - contents.width() + text.width() + 2 * margin,
            button.height() - contents.height() + text.height()};
}

QSize comboBoxSize(const QComboBox& box)
{
    int widest = textSize(box, box.currentText()).width();
    for (int i = 0; i < box.count(); ++i)
        widest = std::max(widest, textSize(box, box.itemText(i)).width());
    if (box.isEditable())
        widest += 2 * LineEditHorizontalMargin + CursorWidth;
    QStyleOptionComboBox option;
    option.initFrom(&box);
    option.editable = box.isEditable();
    option.frame = box.hasFrame();
    return box.style()->sizeFromContents(QStyle::CT_ComboBox, &option,
                                         QSize(widest, box.fontMetrics().height()), &box);
}

// The text and the cursor inside the edit's margins, inside the part of the
// edit that the style leaves for its contents.
QSize lineEditSize(const QLineEdit& edit)
{
    const int widest =
        std::max(textSize(edit, edit.text()).width(),
                 textSize(edit, edit.property(WidestTextProperty).toString()).width());
    QStyleOptionFrame option;
    option.initFrom(&edit);
    option.lineWidth = edit.hasFrame()
                           ? edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &edit)
                           : 0;
    option.state |= QStyle::State_Sunken;
    const QRect contents = edit.style()
                               ->subElementRect(QStyle::SE_LineEditContents, &option, &edit)
                               .marginsRemoved(edit.textMargins());
    return {edit.width() - contents.width() + widest + 2 * LineEditHorizontalMargin + CursorWidth,
            edit.height() - contents.height() + edit.fontMetrics().height() +
                2 * LineEditVerticalMargin};
}

} // namespace

QSize sizeForText(const QWidget& control)
{
    if (const auto* label = qobject_cast<const QLabel*>(&control))
        return labelSize(*label);
    if (const auto* button = qobject_cast<const QPushButton*>(&control))
        return pushButtonSize(*button);
    if (const auto* box = qobject_cast<const QAbstractButton*>(&control))
        return box->text().isEmpty() ? QSize() : box->sizeHint();
    if (const auto* group = qobject_cast<const QGroupBox*>(&control))
        return group->title().isEmpty() ? QSize() : QSize(group->minimumSizeHint().width(), 0);
    if (const auto* combo = qobject_cast<const QComboBox*>(&control))
        return comboBoxSize(*combo);
    if (const auto* edit = qobject_cast<const QLineEdit*>(&control))
        return lineEditSize(*edit);
    return {};
}

void reserveTextWidth(QLineEdit& edit, const QString& widest)
{
    edit.setProperty(WidestTextProperty, widest);
    edit.setMinimumWidth(sizeForText(edit).width());
}

} // namespace morvane::framework
