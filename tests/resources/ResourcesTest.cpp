#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QString>

#include "resources/Resources.h"

// The icon is compiled into the library; a program linking it must find it without any
// initialisation call of its own, and the picture must load.
TEST(Resources, IconIsBuiltInAndLoads) {
  const std::string_view path = resources::iconPath("ICON_1");
  ASSERT_FALSE(path.empty());
  const QString name = QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size()));
  ASSERT_TRUE(QFile::exists(name)) << path;
  EXPECT_FALSE(QImage(name).isNull()) << "no image plug-in reads the icon";
}
