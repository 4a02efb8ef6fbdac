// The control makers that every window builds its labels, buttons, options and check boxes with.
#include "toolkit/controls.h"

#include <QCheckBox>
#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <functional>

namespace {

struct MakerRow {
    const char* name;
    std::function<QWidget*(QWidget*, QAnyStringView, const QString&, const QString&)> make;
    std::function<QString(const QWidget*)> text;
};

const MakerRow kMakers[] = {
    {"label",
     [](QWidget* p, QAnyStringView n, const QString& t, const QString& tip) { return makeLabel(p, n, t, tip); },
     [](const QWidget* w) { return static_cast<const QLabel*>(w)->text(); }},
    {"button",
     [](QWidget* p, QAnyStringView n, const QString& t, const QString& tip) { return makeButton(p, n, t, tip); },
     [](const QWidget* w) { return static_cast<const QAbstractButton*>(w)->text(); }},
    {"option",
     [](QWidget* p, QAnyStringView n, const QString& t, const QString& tip) { return makeOption(p, n, t, tip); },
     [](const QWidget* w) { return static_cast<const QAbstractButton*>(w)->text(); }},
    {"check",
     [](QWidget* p, QAnyStringView n, const QString& t, const QString& tip) { return makeCheck(p, n, t, tip); },
     [](const QWidget* w) { return static_cast<const QAbstractButton*>(w)->text(); }},
};

TEST(Controls, EachMakerNamesTheControlSoThatItIsFoundByItsControlName)
{
    for (const MakerRow& row : kMakers) {
        SCOPED_TRACE(row.name);
        QWidget window;
        QWidget* literal = row.make(&window, "Label1", QStringLiteral("Movie Length (min) :"), QString());
        QWidget* built = row.make(&window, QStringLiteral("DivX(%1)").arg(1), QStringLiteral("4/5"),
                                  QStringLiteral("DivX 4.xx / 5.xx codec"));
        EXPECT_EQ(window.findChild<QWidget*>(QStringLiteral("Label1")), literal);
        EXPECT_EQ(window.findChild<QWidget*>(QStringLiteral("DivX(1)")), built);
        EXPECT_EQ(literal->parentWidget(), &window);
        EXPECT_EQ(row.text(literal), QStringLiteral("Movie Length (min) :"));
        EXPECT_EQ(row.text(built), QStringLiteral("4/5"));
        EXPECT_TRUE(literal->toolTip().isEmpty());
        EXPECT_EQ(built->toolTip(), QStringLiteral("DivX 4.xx / 5.xx codec"));
    }
}

TEST(Controls, MinusAndPlusButtonsAreSmallSquaresThatGrowWithTheFont)
{
    QWidget window;
    QWidget largeWindow;
    QFont large = largeWindow.font();
    large.setPointSizeF(large.pointSizeF() * 2);
    largeWindow.setFont(large);
    QPushButton* normal = makeSpinButton(&window, "MLengthM", QStringLiteral("-"));
    QPushButton* enlarged = makeSpinButton(&largeWindow, "MLengthP", QStringLiteral("+"));

    EXPECT_EQ(normal->objectName(), QStringLiteral("MLengthM"));
    EXPECT_EQ(normal->text(), QStringLiteral("-"));
    for (const QPushButton* button : {normal, enlarged}) {
        SCOPED_TRACE(qPrintable(button->objectName()));
        // Fixed and square, and tall enough for a line of the caption's font.
        EXPECT_EQ(button->minimumSize(), button->maximumSize());
        EXPECT_EQ(button->maximumWidth(), button->maximumHeight());
        EXPECT_GT(button->maximumHeight(), QFontMetrics(button->font()).height());
    }
    EXPECT_GT(enlarged->maximumWidth(), normal->maximumWidth());
}

TEST(Controls, AMinusButtonInADialogIsNotPressedByTheEnterKey)
{
    QDialog dialog;
    QPushButton* plain = makeButton(&dialog, "Command1", QStringLiteral("OK"));
    QPushButton* spin = makeSpinButton(&dialog, "ExtraM", QStringLiteral("-"));
    EXPECT_TRUE(plain->autoDefault()); // the ordinary dialog button keeps Qt's rule
    EXPECT_FALSE(spin->autoDefault());
}

TEST(Controls, BoldKeepsTheFamilyAndSize)
{
    QWidget window;
    QLabel* figure = makeLabel(&window, "Result", QStringLiteral("205"));
    QFont larger = figure->font();
    larger.setPointSizeF(larger.pointSizeF() * 1.5);
    figure->setFont(larger);
    makeBold(figure);
    EXPECT_TRUE(figure->font().bold());
    EXPECT_EQ(figure->font().family(), larger.family());
    EXPECT_DOUBLE_EQ(figure->font().pointSizeF(), larger.pointSizeF());
}

} // namespace
