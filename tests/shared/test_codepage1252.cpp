// The Windows-1252 module: every byte decodes to its character and encodes back to itself.
#include "shared/CodePage1252.h"

#include <gtest/gtest.h>

namespace {

TEST(CodePage1252, EveryByteRoundTrips)
{
    QByteArray todos;
    for (int b = 0; b < 256; ++b)
        todos.append(static_cast<char>(b));
    const QString texto = Decodificar_1252(todos);
    ASSERT_EQ(texto.size(), 256);
    EXPECT_EQ(Codificar_1252(texto), todos);
}

TEST(CodePage1252, CharactersOfTheUpperHalf)
{
    const QString texto = Decodificar_1252("\x80\x81\x8A\x91\x96\x9F\xA0\xBF\xD1\xF1\xFC");
    EXPECT_EQ(texto, QString::fromUtf8("€\u0081Š‘–Ÿ\u00A0¿Ññü"));
}

TEST(CodePage1252, CharactersOutsideThePageBecomeQuestionMarks)
{
    EXPECT_EQ(Codificar_1252(QString::fromUtf8("año ā € 🐙 Ω")), QByteArray("a\xF1o ? \x80 ? ?"));
}

} // namespace
