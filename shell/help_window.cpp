#include "shell/help_window.h"

#include "toolkit/app_context.h"
#include "toolkit/theme_colors.h"
#include "toolkit/window_keys.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QShortcut>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include <functional>

namespace {

const QString kHelpFolder = QStringLiteral(":/help");
const QColor kHeadingNavy(0x1f, 0x3b, 0x5c); // the artwork's navy
const QColor kSubheadingBlue(0x2c, 0x4f, 0x78);

QString readSection(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// The text of a section's first <h2>, without markup; the file name when it has none.
QString sectionTitle(const QString& html, const QString& path)
{
    static const QRegularExpression heading(QStringLiteral("<h2[^>]*>(.*?)</h2>"),
                                            QRegularExpression::CaseInsensitiveOption |
                                                QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = heading.match(html);
    if (!match.hasMatch())
        return QFileInfo(path).completeBaseName();
    QTextDocument plain;
    plain.setHtml(match.captured(1));
    return plain.toPlainText().simplified();
}

QString introduction()
{
    return QStringLiteral(
        "<h1>Quorvel</h1>"
        "<p>Quorvel is a set of small calculators for the steps of turning a DVD movie into a compressed AVI "
        "file (or into xVCD discs): the video bitrate that fills your CDs, the audio bitrate that still fits, "
        "the disk space the conversion needs, where to cut a large AVI into parts, conversions between "
        "running time, frames and byte units, and an output resolution that keeps the picture's shape. Two "
        "tools come with them: a WAV normalizer and a one-click disabler of an advertising component.</p>"
        "<p>Every calculator works the same way. Type a number into a field, or step it with the small "
        "<b>-</b> and <b>+</b> buttons beside it, and the results change at once: there is no Calculate "
        "button. Windows stand side by side, and fields such as the movie length are shared, so a value "
        "typed in one calculator is there in the next one you open. The program remembers your last "
        "inputs from one start to the next.</p>");
}

} // namespace

QStringList HelpWindow::sectionFiles()
{
    QStringList files;
    const QDir folder(kHelpFolder);
    for (const QString& name : folder.entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name))
        files << folder.filePath(name);
    return files;
}

QString HelpWindow::manualHtml()
{
    QString contents = QStringLiteral("<h3>Contents</h3><ul>");
    QString body;
    int number = 0;
    for (const QString& path : sectionFiles()) {
        const QString html = readSection(path);
        const QString anchor = QStringLiteral("section%1").arg(++number);
        contents +=
            QStringLiteral("<li><a href=\"#%1\">%2</a></li>").arg(anchor, sectionTitle(html, path).toHtmlEscaped());
        body += QStringLiteral("<hr/><a name=\"%1\"></a>").arg(anchor) + html;
    }
    contents += QStringLiteral("</ul>");
    return introduction() + contents + body;
}

bool HelpWindow::describesWindow(const QString& kind)
{
    return !kind.isEmpty() && manualHtml().contains(QStringLiteral("<a name=\"%1\">").arg(kind));
}

HelpWindow::HelpWindow(AppContext& context, QWidget* parent) : QWidget(parent, Qt::Window), m_context(context)
{
    setObjectName(QStringLiteral("Help"));
    setWindowTitle(QStringLiteral("Quorvel Help"));

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("Search"));
    m_search->setPlaceholderText(QStringLiteral("Find in the manual (Ctrl+F); Enter finds the next"));
    m_search->setClearButtonEnabled(true);
    auto* searchLabel = new QLabel(QStringLiteral("&Find:"), this);
    searchLabel->setBuddy(m_search);
    m_searchResult = new QLabel(this);
    m_searchResult->setObjectName(QStringLiteral("SearchResult"));

    m_manual = new QTextBrowser(this);
    m_manual->setObjectName(QStringLiteral("Manual"));
    m_manual->setOpenExternalLinks(true);
    m_manual->document()->setDocumentMargin(14);

    auto* searchBar = new QHBoxLayout;
    searchBar->setContentsMargins(8, 6, 8, 0);
    searchBar->addWidget(searchLabel);
    searchBar->addWidget(m_search, 1);
    searchBar->addWidget(m_searchResult, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(searchBar);
    layout->addWidget(m_manual);
    resize(760, 640);

    // Typing looks again from where the last match starts, so that each letter narrows the same
    // match; Enter and F3 go on to the next one, Shift+F3 back.
    connect(m_search, &QLineEdit::textEdited, this, [this] {
        QTextCursor from = m_manual->textCursor();
        from.setPosition(from.selectionStart());
        m_manual->setTextCursor(from);
        findText(false);
    });
    connect(m_search, &QLineEdit::returnPressed, this, [this] { findText(false); });
    m_search->installEventFilter(this);
    const auto windowKey = [this](const QKeySequence& key, std::function<void()> action) {
        auto* shortcut = new QShortcut(key, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, std::move(action));
    };
    windowKey(QKeySequence::Find, [this] {
        m_search->setFocus(Qt::ShortcutFocusReason);
        m_search->selectAll();
    });
    windowKey(QKeySequence(Qt::Key_F3), [this] { findText(false); });
    windowKey(QKeySequence(Qt::SHIFT | Qt::Key_F3), [this] { findText(true); });

    // The headings take the program's navy where it reads on the page, else the page's text colour;
    // links take the palette's link colour. The manual is laid out again for a new colour scheme.
    followPalette(this, [this] {
        const QPalette colours = m_manual->palette();
        const QColor page = colours.color(QPalette::Base);
        const QColor text = colours.color(QPalette::Text);
        const QString heading = readableAccent(kHeadingNavy, page, text).name();
        const QString subheading = readableAccent(kSubheadingBlue, page, text).name();
        m_manual->document()->setDefaultStyleSheet(
            QStringLiteral("h1 { color: %1; } h2 { color: %1; margin-top: 18px; } h3 { color: %2; } "
                           "td, th { padding: 2px 8px; }")
                .arg(heading, subheading));
        const int scrolled = m_manual->verticalScrollBar()->value();
        m_manual->setHtml(manualHtml());
        m_manual->verticalScrollBar()->setValue(scrolled);
    });
    bindWindowKeys(this); // Escape closes; there is no button for Enter
}

void HelpWindow::showWindowSection(const QString& kind)
{
    if (describesWindow(kind))
        m_manual->scrollToAnchor(kind);
    else
        m_manual->verticalScrollBar()->setValue(0);
}

bool HelpWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_search && event->type() == QEvent::ShortcutOverride) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            event->accept();
    }
    return QWidget::eventFilter(watched, event);
}

void HelpWindow::findText(bool backwards)
{
    const QString text = m_search->text();
    m_searchResult->clear();
    if (text.isEmpty())
        return;
    const QTextDocument::FindFlags flags = backwards ? QTextDocument::FindBackward : QTextDocument::FindFlags();
    if (m_manual->find(text, flags))
        return;
    const QTextCursor before = m_manual->textCursor();
    QTextCursor otherEnd(m_manual->document());
    otherEnd.movePosition(backwards ? QTextCursor::End : QTextCursor::Start);
    m_manual->setTextCursor(otherEnd);
    if (m_manual->find(text, flags))
        return;
    m_manual->setTextCursor(before);
    m_searchResult->setText(QStringLiteral("\u201C%1\u201D is not in the manual.").arg(text));
}
