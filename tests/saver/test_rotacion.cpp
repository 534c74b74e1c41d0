// The choice of the next tesvo and the cutting of a text into lines.
#include "saver/vSSaver.h"
#include "shared/Opciones.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

// An in-memory catalogue with the given tesvo numbers, up to `ultimo`.
void Catalogo(const std::vector<qint16>& numeros, qint16 ultimo)
{
    Posiciones = QVector<qint16>(ultimo + 2, 0);
    ArchivosHTML = QStringList{QString()};
    for (qint16 n : numeros) {
        ArchivosHTML << QStringLiteral("\\htmtesvo\\tesvo%1.htm").arg(n);
        Posiciones[n] = static_cast<qint16>(ArchivosHTML.size() - 1);
    }
}

// Shows `pasos` tesvos in a row as the motion asks for them (number 0 each time).
std::vector<qint16> Rotar(int pasos, qint16 primero)
{
    std::vector<qint16> vistos;
    qint16 pedido = primero;
    for (int i = 0; i < pasos; ++i) {
        const qint16 n = Elegir_Tesvo(pedido);
        Opciones.TesvoActual = n;
        vistos.push_back(n);
        pedido = 0;
    }
    return vistos;
}

struct CasoRotacion
{
    const char* nombre;
    std::vector<qint16> catalogados;
    qint16 ultimo;
    quint8 orden;
    qint16 actual;
    qint16 aMostrar;
    std::vector<qint16> esperado;
};

void PrintTo(const CasoRotacion& caso, std::ostream* os)
{
    *os << caso.nombre;
}

class Rotacion : public ::testing::TestWithParam<CasoRotacion>
{
};

TEST_P(Rotacion, ShowsTesvosInTheExpectedOrder)
{
    const CasoRotacion& caso = GetParam();
    Catalogo(caso.catalogados, caso.ultimo);
    Opciones = RegistroOpciones{};
    Opciones.OrdenRotacion = caso.orden;
    Opciones.TesvoActual = caso.actual;
    Opciones.TesvoAMostrar = caso.aMostrar;
    EXPECT_EQ(Rotar(static_cast<int>(caso.esperado.size()), caso.aMostrar), caso.esperado);
}

const CasoRotacion kRotaciones[] = {
    {"InOrderSkipsGapsAndWraps", {1, 2, 4}, 4, 1, 0, 0, {1, 2, 4, 1, 2, 4, 1}},
    {"FromLastSeenContinuesAfterIt", {1, 2, 4}, 4, 2, 2, 0, {4, 1, 2}},
    {"InOrderWithoutTesvoOneStartsAtTheHighest", {2, 3}, 3, 1, 0, 0, {3, 2, 3, 2}},
    {"RandomWithOneTesvoRepeatsIt", {3}, 3, 0, 0, 0, {3, 3, 3}},
    {"RandomWithTwoAlternates", {1, 2}, 2, 0, 1, 0, {2, 1, 2, 1, 2, 1}},
    // With a chosen tesvo the motion repeats its text and never asks for another one.
    {"ChosenTesvo", {1, 5, 6}, 6, 1, 1, 5, {5}},
    {"ChosenBeyondTheCatalogueContinuesAtOne", {1, 4}, 7, 1, 0, 9, {1}},
    {"ChosenBeyondTheCatalogueWithoutOneTakesTheHighest", {3, 4}, 7, 1, 0, 9, {4}},
    // Catalogues that end at the top of the 16-bit range: the walks past the last number must not
    // wrap around to negative numbers.
    {"RandomUpTo32766", {1, 32766}, 32766, 0, 1, 0, {32766, 1, 32766, 1}},
    {"InOrderUpTo32767StartsAtTheHighestWithoutOne", {7, 32767}, 32767, 1, 0, 0, {32767, 7, 32767}},
    {"FromLastSeenAt32767ContinuesAtTheLowest", {4, 32767}, 32767, 2, 32767, 0, {4, 32767, 4}},
    {"RandomUpTo32767", {5, 32767}, 32767, 0, 5, 0, {32767, 5, 32767}},
    {"ChosenAt32767", {2, 32767}, 32767, 0, 0, 32767, {32767}},
    {"ChosenAbsentAt32767SettlesBelow", {2, 9}, 32767, 0, 0, 32767, {9}},
    {"NegativeChosenTakesTheHighest", {2, 9}, 9, 0, 0, -5, {9}},
};

INSTANTIATE_TEST_SUITE_P(Mostrar_Tesvo, Rotacion, ::testing::ValuesIn(kRotaciones),
                         [](const auto& info) { return std::string(info.param.nombre); });

TEST(Mostrar_Tesvo, RandomNeverRepeatsTheLastAndReachesEveryTesvo)
{
    Catalogo({1, 3, 5, 8}, 8);
    Opciones = RegistroOpciones{};
    const auto vistos = Rotar(200, 0);
    std::set<qint16> distintos(vistos.begin(), vistos.end());
    EXPECT_EQ(distintos, (std::set<qint16>{1, 3, 5, 8}));
    for (size_t i = 1; i < vistos.size(); ++i)
        EXPECT_NE(vistos[i], vistos[i - 1]);
}

TEST(Mostrar_Tesvo, ExplicitRequestsAndChosenTesvo)
{
    Catalogo({1, 2, 4, 6}, 6);
    Opciones = RegistroOpciones{};
    Opciones.TesvoActual = 2;
    // A page key asks for a number: without a chosen tesvo it is simply shown.
    EXPECT_EQ(Elegir_Tesvo(4), 4);
    EXPECT_EQ(Opciones.TesvoAMostrar, 0);
    // An absent number shows the nearest catalogued one below it.
    EXPECT_EQ(Elegir_Tesvo(5), 4);
    // With a chosen tesvo, paging makes the paged-to tesvo the chosen one.
    Opciones.TesvoAMostrar = 6;
    Opciones.TesvoActual = 6;
    EXPECT_EQ(Elegir_Tesvo(1), 1);
    EXPECT_EQ(Opciones.TesvoAMostrar, 1);
    // A chosen tesvo whose page is missing: the retry with 0 counts as a request and clears the choice.
    Opciones.TesvoAMostrar = 6;
    Opciones.TesvoActual = 6;
    EXPECT_EQ(Elegir_Tesvo(0), 6);
    EXPECT_EQ(Opciones.TesvoAMostrar, 0);
}

// Every character is 10 pixels wide.
int Ancho(const QString& s)
{
    return static_cast<int>(s.size()) * 10;
}

struct CasoCorte
{
    const char* nombre;
    QString texto;
    int area;
    QString esperado;
};

void PrintTo(const CasoCorte& caso, std::ostream* os)
{
    *os << caso.nombre;
}

class Corte : public ::testing::TestWithParam<CasoCorte>
{
};

TEST_P(Corte, BreaksLinesToTheTextArea)
{
    const CasoCorte& caso = GetParam();
    EXPECT_EQ(Cortar_Lineas(caso.texto, caso.area, Ancho).toStdString(), caso.esperado.toStdString());
}

const CasoCorte kCortes[] = {
    {"EverythingFits", "      uno dos\r\ntres", 200, "      uno dos\r\ntres"},
    {"LastLineBreaksBeforeTheOverflowingWord", "aaa bbb ccc", 75, "aaa bbb\r\nccc"},
    {"LineBeforeABreakIsCutToo", "aaa bbb ccc\r\nddd", 75, "aaa bbb\r\nccc\r\nddd"},
    {"WholeLineMayFillTheAreaButAPieceMustBeNarrower", "aaa bbb ccc", 70, "aaa\r\nbbb ccc"},
    {"IndentationIsABreakPoint", "      abc", 50, "    \r\n abc"},
    {"WordWiderThanTheAreaIsCut", "abcdefghij", 45, "abcd\r\nefgh\r\nij"},
    {"LongWordAfterShortOnes", "ab abcdefghij", 45, "ab\r\nabcd\r\nefgh\r\nij"},
    {"EmptyText", "", 50, ""},
};

INSTANTIATE_TEST_SUITE_P(Cortar_Lineas, Corte, ::testing::ValuesIn(kCortes),
                         [](const auto& info) { return std::string(info.param.nombre); });

TEST(Separar_Lineas, SplitsAtEveryLineBreak)
{
    Separar_Lineas(QStringLiteral("uno\r\n\r\ndos\r\n"));
    EXPECT_EQ(Renglones, (QStringList{"uno", "", "dos", ""}));
    EXPECT_EQ(UltimoRenglon, 3);
    Separar_Lineas(QString());
    EXPECT_EQ(Renglones, QStringList{""});
    EXPECT_EQ(UltimoRenglon, 0);
    Separar_Lineas(QStringLiteral("sin saltos"));
    EXPECT_EQ(UltimoRenglon, 0);
}

} // namespace
