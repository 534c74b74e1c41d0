// The catalogue file: names, read limits, value forms, dates and the enumerations of its readers.
#include "common/Entorno.h"
#include "platform/system.h"
#include "shared/Catalogo.h"

#include "ImprimirQt.h"
#include <QDir>

#include <gtest/gtest.h>

namespace {

using Catalogo::Limite;

// Each test gets a KVTSS folder under the Entorno root that holds Abisora.ini. The folder is
// created before any write.
class CatalogoTest : public ::testing::Test
{
protected:
    Entorno entorno;
    QString carpeta = entorno.Raiz() + QStringLiteral("/KVTSS");

    CatalogoTest() { QDir().mkpath(carpeta); }
    // Passes a null QDate to FijarHoy to undo the day fixed by the date cases.
    ~CatalogoTest() override { platform::FijarHoy(QDate()); }

    // Writes raw bytes to the catalogue file, bypassing Grabar_Catalogo, so malformed or
    // hand-shaped content can be tested.
    void Archivo(const QByteArray& contenido)
    {
        EscribirArchivo(carpeta + QStringLiteral("/Abisora.ini"), contenido);
    }
    void Tesvo(int n, const QString& clave, const QString& valor)
    {
        ASSERT_TRUE(Grabar_Catalogo(carpeta, Seccion_Tesvo(static_cast<qint16>(n)), clave, valor));
    }
};

TEST(CatalogoNombres, SectionsAndPath)
{
    // Section numbers are padded to three digits. From 1000 on, the number is written in full.
    EXPECT_EQ(Seccion_Tesvo(7), "Tesvo_007");
    EXPECT_EQ(Seccion_Tesvo(45), "Tesvo_045");
    EXPECT_EQ(Seccion_Tesvo(999), "Tesvo_999");
    EXPECT_EQ(Seccion_Tesvo(1000), "Tesvo_1000");
    // The folder and file name are always joined with a backslash.
    EXPECT_EQ(Ruta_Catalogo(QStringLiteral("/a/KVTSS")), "/a/KVTSS\\Abisora.ini");
}

TEST_F(CatalogoTest, ReadLimitsCutLongValues)
{
    const QString largo = QString(100, QLatin1Char('7'));
    ASSERT_TRUE(Grabar_Catalogo(carpeta, Catalogo::Principal, Catalogo::Ultimo_DL_Inutil, largo));
    auto leer = [&](Limite limite) {
        return Leer_Catalogo(carpeta, Catalogo::Principal, Catalogo::Ultimo_DL_Inutil, {}, limite).size();
    };
    // The same 100-character value is cut to 5, 57 or 77 characters, depending on the reader's
    // limit.
    EXPECT_EQ(leer(Limite::Descargador), 5);
    EXPECT_EQ(leer(Limite::Fechas), 57);
    EXPECT_EQ(leer(Limite::Lista), 77);
}

TEST_F(CatalogoTest, ValueStopsAtNulAndIsTrimmed)
{
    // The explicit length of 45 keeps the bytes after the embedded NUL, which a plain literal
    // would drop.
    Archivo(QByteArray("[Principal]\r\nA=  uno dos \r\nB=ab\0cd\r\nC=\t x\t\r\n", 45));
    EXPECT_EQ(Leer_Catalogo(carpeta, Catalogo::Principal, "A", {}, Limite::Lista), "uno dos");
    EXPECT_EQ(Leer_Catalogo(carpeta, Catalogo::Principal, "B", {}, Limite::Lista), "ab");
    // Only blanks are trimmed by the catalogue's readers; tabs are already gone in the profile read.
    EXPECT_EQ(Leer_Catalogo(carpeta, Catalogo::Principal, "C", {}, Limite::Lista), "x");
    // D is absent, so the default is used, and it is trimmed like a stored value.
    EXPECT_EQ(Leer_Catalogo(carpeta, Catalogo::Principal, "D", " V ", Limite::Lista), "V");
}

struct CasoNumero
{
    const char* nombre;
    const char* valor;
    Limite limite;
    qint16 esperado;
};

void PrintTo(const CasoNumero& caso, std::ostream* os)
{
    *os << caso.nombre;
}

// Combines the catalogue folder fixture with a parameter, so each number case writes its own file.
class NumeroCatalogo : public CatalogoTest, public ::testing::WithParamInterface<CasoNumero>
{
};

TEST_P(NumeroCatalogo, LeadingNumberOfTheTrimmedValue)
{
    const CasoNumero& caso = GetParam();
    // The case value is written as raw bytes after the key, so blanks and empty values reach the
    // reader unchanged.
    Archivo(QByteArray("[Principal]\r\nUltimo_Tesvo_Cacheado=") + caso.valor + "\r\n");
    EXPECT_EQ(Leer_Numero_Catalogo(carpeta, Catalogo::Principal, Catalogo::Ultimo_Tesvo_Cacheado,
                                   QStringLiteral("0"), caso.limite),
              caso.esperado);
}

// 99999 does not fit in a qint16 and is held at 32767. The downloader limit reads only five
// characters, so 1234567 gives 12345 and 100000 gives 10000.
const CasoNumero kNumeros[] = {
    {"Plain", "42", Limite::Lista, 42},
    {"Blanks", "  42  ", Limite::Lista, 42},
    {"TextAfter", "42abc", Limite::Lista, 42},
    {"NotANumber", "abc", Limite::Lista, 0},
    {"Empty", "", Limite::Lista, 0},
    {"FractionHalfToEven", "2.5", Limite::Lista, 2},
    {"TooLargeHeldAtTheLimit", "99999", Limite::Lista, 32767},
    {"DownloaderReadsFiveCharacters", "1234567", Limite::Descargador, 12345},
    {"DownloaderReadsFiveOfSix", "100000", Limite::Descargador, 10000},
};

INSTANTIATE_TEST_SUITE_P(Casos, NumeroCatalogo, ::testing::ValuesIn(kNumeros),
                         [](const auto& info) { return std::string(info.param.nombre); });

TEST_F(CatalogoTest, NumbersAreWrittenAsPlainDigits)
{
    // Numbers are written as bare decimal digits, with CRLF line ends.
    ASSERT_TRUE(Grabar_Numero_Catalogo(carpeta, Catalogo::Principal, Catalogo::Cant_de_Tesvos_Cacheados, 7));
    EXPECT_EQ(LeerArchivo(carpeta + QStringLiteral("/Abisora.ini")),
              "[Principal]\r\nCant_de_Tesvos_Cacheados=7\r\n");
}

struct CasoFecha
{
    const char* nombre;
    const char* valor; // null: no key
    QDate esperada;
};

void PrintTo(const CasoFecha& caso, std::ostream* os)
{
    *os << caso.nombre;
}

class FechaCatalogo : public CatalogoTest, public ::testing::WithParamInterface<CasoFecha>
{
};

// A fixed day makes the fallback predictable: two days before 2024-03-10 is 2024-03-08.
const QDate kHoy(2024, 3, 10);

TEST_P(FechaCatalogo, ReadsTheDayOrTwoDaysAgo)
{
    const CasoFecha& caso = GetParam();
    platform::FijarHoy(kHoy);
    // Otra=1 keeps the section present when the date key is absent, so the Absent case tests a
    // missing key rather than a missing section.
    QByteArray contenido = "[Principal]\r\nOtra=1\r\n";
    if (caso.valor)
        contenido += QByteArray("Ultimo_DL_Exitoso=") + caso.valor + "\r\n";
    Archivo(contenido);
    EXPECT_EQ(Leer_Fecha_Catalogo(carpeta, Catalogo::Ultimo_DL_Exitoso), caso.esperada);
}

// Only day/month/year with slashes is accepted, and one-digit parts are allowed. Month-first
// 03/25/2024 fails because there is no month 25. Every other form, and any text after the date,
// gives two days ago.
const CasoFecha kFechas[] = {
    {"Written", "05/03/2024", QDate(2024, 3, 5)},
    {"OneDigitDayAndMonth", "5/3/2024", QDate(2024, 3, 5)},
    {"Blanks", "  05/03/2024 ", QDate(2024, 3, 5)},
    {"Absent", nullptr, kHoy.addDays(-2)},
    {"Empty", "", kHoy.addDays(-2)},
    {"NoSuchDay", "31/02/2024", kHoy.addDays(-2)},
    {"OtherForm", "2024-03-05", kHoy.addDays(-2)},
    {"MonthFirst", "03/25/2024", kHoy.addDays(-2)},
    {"TimeAfter", "05/03/2024 10:00", kHoy.addDays(-2)},
    {"Garbage", "ayer", kHoy.addDays(-2)},
};

INSTANTIATE_TEST_SUITE_P(Casos, FechaCatalogo, ::testing::ValuesIn(kFechas),
                         [](const auto& info) { return std::string(info.param.nombre); });

TEST_F(CatalogoTest, DatesRoundTrip)
{
    ASSERT_TRUE(Grabar_Fecha_Catalogo(carpeta, Catalogo::Ultimo_DL_Inutil, QDate(2025, 1, 2)));
    // Dates are written as zero-padded dd/MM/yyyy, well within the 57-character limit for date
    // reads.
    EXPECT_EQ(Leer_Catalogo(carpeta, Catalogo::Principal, Catalogo::Ultimo_DL_Inutil, {}, Limite::Fechas),
              "02/01/2025");
    EXPECT_EQ(Leer_Fecha_Catalogo(carpeta, Catalogo::Ultimo_DL_Inutil), QDate(2025, 1, 2));
}

TEST_F(CatalogoTest, TextIsWindows1252OnDisk)
{
    Tesvo(1, Catalogo::Nombre, QString::fromUtf8("¿El pulpo común?"));
    // The file must hold the Windows-1252 bytes for ¿ and ú, and reading the value back must give
    // the original text.
    EXPECT_TRUE(LeerArchivo(carpeta + QStringLiteral("/Abisora.ini"))
                    .contains("Nombre=\xBF"
                              "El pulpo com\xFAn?"));
    EXPECT_EQ(Leer_Catalogo(carpeta, Seccion_Tesvo(1), Catalogo::Nombre, {}, Limite::Lista),
              QString::fromUtf8("¿El pulpo común?"));
}

TEST_F(CatalogoTest, WithoutTheFileBothEnumerationsAreEmpty)
{
    for (const ListaCatalogo& lista :
         {Enumerar_Catalogo_Salvapantallas(carpeta), Enumerar_Catalogo_Lista(carpeta)}) {
        // Without the file, neither reader reports it as existing, its last number is 0 and it has
        // no entries.
        EXPECT_FALSE(lista.existe);
        EXPECT_EQ(lista.ultimo, 0);
        EXPECT_TRUE(lista.entradas.empty());
    }
}

// Collects the entry numbers in their listed order, so a whole enumeration can be compared at
// once.
std::vector<int> Numeros(const ListaCatalogo& lista)
{
    std::vector<int> n;
    for (const EntradaCatalogo& e : lista.entradas)
        n.push_back(e.numero);
    return n;
}

TEST_F(CatalogoTest, EnumerationsStopAtTheLastCachedAndTestTheirKey)
{
    // 1: complete; 2: no name (title not found); 3: nothing but FaltanArchivos; 4: complete;
    // 5: above Ultimo_Tesvo_Cacheado (a run cut off before its final writes).
    for (int n : {1, 4, 5}) {
        Tesvo(n, Catalogo::Nombre, QStringLiteral("Tesvo %1").arg(n));
        Tesvo(n, Catalogo::TesvoNro, QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')));
        Tesvo(n, Catalogo::ArchivoHTML, QStringLiteral("\\htmtesvo/indetes1-10\\tesvo%1.htm").arg(n));
        Tesvo(n, Catalogo::ArchivoPIC, QStringLiteral("/foto%1.jpg").arg(n));
    }
    Tesvo(2, Catalogo::ArchivoHTML, QStringLiteral("\\htmtesvo/indetes1-10\\tesvo2.htm"));
    Tesvo(3, Catalogo::FaltanArchivos, QStringLiteral("F"));
    // Setting the last cached number to 4 leaves section 5 out, even though it is complete.
    ASSERT_TRUE(Grabar_Numero_Catalogo(carpeta, Catalogo::Principal, Catalogo::Ultimo_Tesvo_Cacheado, 4));

    const ListaCatalogo saver = Enumerar_Catalogo_Salvapantallas(carpeta);
    EXPECT_TRUE(saver.existe);
    EXPECT_EQ(saver.ultimo, 4);
    // The screensaver reader keeps 2, which has a page but no name, and drops 3, which has no
    // page.
    EXPECT_EQ(Numeros(saver), (std::vector<int>{1, 2, 4}));
    EXPECT_EQ(saver.entradas[1].archivoHTML, "\\htmtesvo/indetes1-10\\tesvo2.htm");

    const ListaCatalogo lista = Enumerar_Catalogo_Lista(carpeta);
    // The list reader drops 2, which has no name, so its second entry is 4.
    EXPECT_EQ(Numeros(lista), (std::vector<int>{1, 4}));
    EXPECT_EQ(lista.entradas[1].nombre, "Tesvo 4");
    EXPECT_EQ(lista.entradas[1].archivoHTML, "\\htmtesvo/indetes1-10\\tesvo4.htm");
    EXPECT_EQ(lista.entradas[1].archivoPIC, "/foto4.jpg");
}

TEST_F(CatalogoTest, ListedTitleIsCutTo77Characters)
{
    Tesvo(1, Catalogo::Nombre, QString(90, QLatin1Char('n')));
    ASSERT_TRUE(Grabar_Numero_Catalogo(carpeta, Catalogo::Principal, Catalogo::Ultimo_Tesvo_Cacheado, 1));
    const ListaCatalogo lista = Enumerar_Catalogo_Lista(carpeta);
    ASSERT_EQ(lista.entradas.size(), 1u);
    // The 90-character title is cut to the list limit of 77.
    EXPECT_EQ(lista.entradas[0].nombre.size(), 77);
}

TEST_F(CatalogoTest, FileWithoutTheLastNumberEnumeratesNothing)
{
    Tesvo(1, Catalogo::ArchivoHTML, QStringLiteral("\\htmtesvo/indetes1-10\\tesvo1.htm"));
    // Without Ultimo_Tesvo_Cacheado, the file still counts as existing, but no section is listed,
    // even one with a page.
    const ListaCatalogo saver = Enumerar_Catalogo_Salvapantallas(carpeta);
    EXPECT_TRUE(saver.existe);
    EXPECT_TRUE(saver.entradas.empty());
}

} // namespace
