#include "calc/split/split_window.h"
#include "app/app_context.h"
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>
TEST(Shot, Shot) {
  AppContext c; ResetSettings(c.settings); c.format = NumberFormat{".", ","};
  auto* w = new AVISplitWindow(c); w->show(); QTest::qWait(200);
  w->grab().save("/tmp/split2.png");
  w->findChild<QRadioButton*>("Segs(1)")->click(); QTest::qWait(200);
  w->grab().save("/tmp/split3.png");
  delete w;
}
