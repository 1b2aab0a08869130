#include "app/dialogs/identity_form.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace corvane {
namespace {

// OK waits for values the EDS can hold: numbers where it needs numbers, and
// text without the characters that would end its quoted string.
TEST(IdentityForm, OkWaitsForValuesTheEdsCanHold) {
  TIdentityForm form;
  form.SetValues({{"ProdCode", "", true}, {"MajRev", "", true}, {"ProdName", "", false}});
  QPushButton* ok = form.Buttons()->button(QDialogButtonBox::Ok);
  EXPECT_FALSE(ok->isEnabled());
  EXPECT_TRUE(form.Problem().startsWith("ProdCode needs a number")) << form.Problem().toStdString();

  form.Field(0)->setText(" 0x2A ");
  form.Field(1)->setText("2");
  EXPECT_TRUE(ok->isEnabled()) << form.Problem().toStdString();

  form.Field(2)->setText("PX \"fast\"");
  EXPECT_FALSE(ok->isEnabled());
  EXPECT_TRUE(form.Problem().startsWith("ProdName cannot hold a double quote"));
  // The rule corvane-cli read --device keeps: one the EDS's single-byte text
  // does not have, or a tab, is refused too.
  for (const QString& text : {QStringLiteral("PX 5 \u20ac"), QStringLiteral("PX\t5")}) {
    form.Field(2)->setText(text);
    EXPECT_FALSE(ok->isEnabled()) << text.toStdString();
    EXPECT_TRUE(form.Problem().startsWith("ProdName cannot hold")) << form.Problem().toStdString();
  }
  form.Field(2)->setText("PX Series");
  EXPECT_TRUE(ok->isEnabled());

  const std::vector<IdentityValue> values = form.Values();
  ASSERT_EQ(values.size(), 3u);
  EXPECT_EQ(values[0].Value, "0x2A");
  EXPECT_EQ(values[1].Value, "2");
  EXPECT_EQ(values[2].Value, "PX Series");
  EXPECT_EQ(values[2].Keyword, "ProdName");

  // Asked again (the next read-out), the fields are the new ones.
  form.SetValues({{"Catalog", "", false}});
  EXPECT_EQ(form.Values().size(), 1u);
  EXPECT_TRUE(ok->isEnabled());
}

}  // namespace
}  // namespace corvane
