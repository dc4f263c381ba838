// One panel of the main window's status bar. A new text repaints the panel
// alone: its size never depends on its text, so no layout runs again, which
// keeps the running iteration fast while the panels follow it.
#pragma once

#include <QFrame>
#include <QString>

namespace morvane::vesk {

class StatusPanel : public QFrame
{
    Q_OBJECT

public:
    explicit StatusPanel(QWidget* parent = nullptr);

    const QString& text() const { return m_text; }
    void setText(const QString& text);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
};

} // namespace morvane::vesk
