#include "shell/help_window.h"

#include "toolkit/app_context.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {

const QString kHelpFolder = QStringLiteral(":/help");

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
        contents += QStringLiteral("<li><a href=\"#%1\">%2</a></li>")
                        .arg(anchor, sectionTitle(html, path).toHtmlEscaped());
        body += QStringLiteral("<hr/><a name=\"%1\"></a>").arg(anchor) + html;
    }
    contents += QStringLiteral("</ul>");
    return introduction() + contents + body;
}

HelpWindow::HelpWindow(AppContext& context, QWidget* parent) : QWidget(parent, Qt::Window), m_context(context)
{
    setObjectName(QStringLiteral("Help"));
    setWindowTitle(QStringLiteral("Quorvel Help"));

    m_manual = new QTextBrowser(this);
    m_manual->setObjectName(QStringLiteral("Manual"));
    m_manual->setOpenExternalLinks(true);
    m_manual->document()->setDocumentMargin(14);
    m_manual->document()->setDefaultStyleSheet(
        QStringLiteral("h1 { color: #1f3b5c; } h2 { color: #1f3b5c; margin-top: 18px; } "
                       "h3 { color: #2c4f78; } td, th { padding: 2px 8px; }"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_manual);
    resize(760, 640);

    m_manual->setHtml(manualHtml());
}
