#include "framework/widgets/file_dialog_fit.h"

#include <QDateTime>
#include <QEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QListView>
#include <QLocale>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <cmath>
#include <vector>

namespace morvane::framework {

namespace {

// The columns of the detail view after the name.
constexpr int SizeColumn = 1;
constexpr int TypeColumn = 2;
constexpr int DateColumn = 3;
constexpr int ColumnCount = 4;

// The texts the detail view shows at their widest, in the system's locale
// as the view writes them: sizes just below each unit's next (1023 bytes,
// 1023.99 KiB, ...), the last minute of a day in each month, and a common
// type.
QStringList widestSizes()
{
    constexpr int LargestUnit = 4;
    constexpr int BitsPerUnit = 10;
    QStringList texts;
    for (int unit = 0; unit <= LargestUnit; ++unit)
        texts << QLocale::system().formattedDataSize(
            static_cast<qint64>(std::ldexp(1023.99, unit * BitsPerUnit)));
    return texts;
}

QStringList widestDates()
{
    constexpr int Months = 12;
    QStringList texts;
    for (int month = 1; month <= Months; ++month)
        texts << QLocale::system().toString(QDateTime(QDate(2000, month, 28), QTime(23, 59, 59)),
                                            QLocale::ShortFormat);
    return texts;
}

// The width a cell of the view needs for a text: the text and the margin
// the style keeps on either side of it.
int cellWidth(const QTreeView& view, const QString& text)
{
    const int margin = view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1;
    return view.fontMetrics().horizontalAdvance(text) + 2 * margin;
}

int widestCell(const QTreeView& view, const QStringList& texts)
{
    int widest = 0;
    for (const QString& text : texts)
        widest = std::max(widest, cellWidth(view, text));
    return widest;
}

class FileDialogFit : public QObject
{
public:
    FileDialogFit(QFileDialog& dialog, QTreeView& view, QFileSystemModel* model)
        : QObject(&dialog), m_dialog(dialog), m_view(view)
    {
        m_listed.setSingleShot(true);
        // Rows arrive in batches after a folder is read: the columns are
        // fitted once they have settled.
        connect(&m_listed, &QTimer::timeout, this, [this] { fit(contentWidths()); });
        if (model != nullptr) {
            const auto listed = [this] { m_listed.start(0); };
            connect(model, &QFileSystemModel::directoryLoaded, this, listed);
            connect(model, &QAbstractItemModel::rowsInserted, this, listed);
            connect(model, &QAbstractItemModel::layoutChanged, this, listed);
        }
        dialog.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The children are laid out and shown by now; the window is not
        // mapped yet, so it opens at the size set here.
        if (watched == &m_dialog && event->type() == QEvent::Show)
            fit(sampleWidths());
        return QObject::eventFilter(watched, event);
    }

private:
    std::vector<int> sampleWidths() const
    {
        std::vector<int> widths(ColumnCount, 0);
        widths[SizeColumn] = widestCell(m_view, widestSizes());
        widths[TypeColumn] = widestCell(m_view, {QStringLiteral("plain text document")});
        widths[DateColumn] = widestCell(m_view, widestDates());
        return widths;
    }

    std::vector<int> contentWidths() const
    {
        // The tree view measures the rows it shows, through its base's
        // public member.
        const QAbstractItemView& view = m_view;
        std::vector<int> widths(ColumnCount, 0);
        for (const int column : {SizeColumn, TypeColumn, DateColumn})
            widths[column] = view.sizeHintForColumn(column);
        return widths;
    }

    // Widens the columns to the widths and their headings, the side bar to
    // its places, and the dialog by what they lack. The last column, which
    // stretches to the view's edge, counts with what it needs.
    void fit(const std::vector<int>& widths)
    {
        if (!m_view.isVisibleTo(&m_dialog))
            return;
        QHeaderView& header = *m_view.header();
        int columnsWidth = 0;
        for (int column = 0; column < header.count(); ++column) {
            const int given = column < static_cast<int>(widths.size()) ? widths[column] : 0;
            const int needed = std::max(given, header.sectionSizeHint(column));
            const bool stretched = header.stretchLastSection() && column == header.count() - 1;
            const int width = stretched ? needed : std::max(needed, header.sectionSize(column));
            if (header.sectionSize(column) < width)
                header.resizeSection(column, width);
            columnsWidth += width;
        }
        const int viewWidth =
            columnsWidth + 2 * m_view.frameWidth() + m_view.verticalScrollBar()->sizeHint().width();
        const int lacking = std::max(0, viewWidth - m_view.width()) + widenSideBar();
        narrowNameColumn(lacking - widen(lacking));
    }

    // On a screen too narrow for the dialog, the names, which the view
    // elides in their middle, give up what the other columns lack, down to
    // some twenty characters.
    void narrowNameColumn(int lacking)
    {
        constexpr int ShortestNameInCharacters = 20;
        if (lacking <= 0)
            return;
        QHeaderView& header = *m_view.header();
        const int shortest =
            cellWidth(m_view, QString(ShortestNameInCharacters, QLatin1Char('x'))) +
            m_view.style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, &m_view) +
            m_view.indentation();
        const int name = header.sectionSize(0);
        if (name > shortest)
            header.resizeSection(0, name - std::min(lacking, name - shortest));
    }

    // The side bar's widening, taken into the splitter beside it.
    int widenSideBar()
    {
        auto* sideBar = m_dialog.findChild<QListView*>(QStringLiteral("sidebar"));
        auto* splitter = m_dialog.findChild<QSplitter*>(QStringLiteral("splitter"));
        if (sideBar == nullptr || splitter == nullptr || !sideBar->isVisibleTo(&m_dialog))
            return 0;
        const int needed = sideBar->sizeHintForColumn(0) + 2 * sideBar->frameWidth();
        const int lacking = needed - sideBar->width();
        if (lacking <= 0)
            return 0;
        QList<int> sizes = splitter->sizes();
        const int index = splitter->indexOf(sideBar);
        if (index < 0 || sizes.size() < 2)
            return 0;
        sizes[index] += lacking;
        splitter->setSizes(sizes);
        return lacking;
    }

    // Widens the dialog by what its contents lack, as far as the screen
    // allows; returns the widening.
    int widen(int lacking)
    {
        if (lacking <= 0)
            return 0;
        int width = m_dialog.width() + lacking;
        if (const QScreen* screen = m_dialog.screen()) {
            const QRect available = screen->availableGeometry();
            const int frame = m_dialog.frameGeometry().width() - m_dialog.width();
            width = std::min(width, available.width() - frame);
            // A dialog that grows past the screen's right edge moves left.
            const int past = m_dialog.x() + frame + width - 1 - available.right();
            if (past > 0)
                m_dialog.move(std::max(available.left(), m_dialog.x() - past), m_dialog.y());
        }
        const int widening = std::max(0, width - m_dialog.width());
        if (widening > 0)
            m_dialog.resize(width, m_dialog.height());
        return widening;
    }

    QFileDialog& m_dialog;
    QTreeView& m_view;
    QTimer m_listed;
};

} // namespace

void fitFileDialogToColumns(QFileDialog& dialog)
{
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (view == nullptr)
        return;
    new FileDialogFit(dialog, *view, dialog.findChild<QFileSystemModel*>());
}

} // namespace morvane::framework
