// Profile files: reading keys as the Windows operations do, and writes that change only their own line.
#include "common/Entorno.h"
#include "platform/profile.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <QFileInfo>

#include <atomic>
#include <functional>
#include <thread>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using platform::GetPrivateProfileStringA;
using platform::WritePrivateProfileStringA;

namespace {

class Perfil : public ::testing::Test
{
protected:
    // entorno must stay declared before archivo, because members initialize in declaration order
    // and archivo's initializer calls entorno.Raiz().
    Entorno entorno;
    QString archivo = entorno.Raiz() + QStringLiteral("/prueba.ini");

    void Escribir(const QByteArray& contenido) { EscribirArchivo(archivo, contenido); }
    // The default "-" makes an absent key read as "-", so a test can tell it apart from a stored
    // empty value, which reads as "".
    QByteArray Leer(const char* seccion, const char* clave, const char* defecto = "-", int tamano = 80)
    {
        return GetPrivateProfileStringA(seccion, clave, defecto, tamano, archivo);
    }
};

// One read case: the bytes written to the file first, the arguments passed to
// GetPrivateProfileStringA, and the exact bytes expected back.
struct CasoLectura
{
    const char* nombre;
    QByteArray archivo;
    const char* seccion;
    const char* clave;
    const char* defecto;
    // The buffer size counts room for a terminator: in the cases, 6 gives at most 5 bytes, and
    // both 1 and 0 give an empty result.
    int tamano;
    QByteArray esperado;
};

// Found by argument-dependent lookup, this lets a failure message name the case instead of dumping
// the struct's raw bytes.
void PrintTo(const CasoLectura& caso, std::ostream* os)
{
    *os << caso.nombre;
}

class LecturaPerfil : public Perfil, public ::testing::WithParamInterface<CasoLectura>
{
};

// Each instance writes its own file, then reads only once, so no earlier read of the file can
// affect the result.
TEST_P(LecturaPerfil, GivesTheStoredValueOrTheDefault)
{
    const CasoLectura& caso = GetParam();
    Escribir(caso.archivo);
    EXPECT_EQ(Leer(caso.seccion, caso.clave, caso.defecto, caso.tamano), caso.esperado);
}

// Two CRLF-ended sections, shared by several cases.
const QByteArray kBasico = "[Principal]\r\nUltimo=12\r\n[Tesvo_001]\r\nNombre=Pulpo\r\n";

// Worked examples: DefaultLosesTrailingBlanks turns the default "  a b   " into "  a b", keeping
// the leading blanks. ValueTrimmed drops blanks and tabs around both key and value but keeps the
// two inner blanks of "a  b". CutToBufferSize reads "1234567" with size 6 as "12345". Quotes are
// removed only as a matching pair. A key is found only in the first section with that name,
// compared without case.
const CasoLectura kLecturas[] = {
    {"PlainValue", kBasico, "Principal", "Ultimo", "", 80, "12"},
    {"NamesIgnoreCase", kBasico, "PRINCIPAL", "ultimo", "", 80, "12"},
    {"AccentedNamesIgnoreCase", "[\xC1REA]\r\nCla\xD1=1\r\n", "\xE1rea", "CLA\xF1", "", 80, "1"},
    {"SecondSection", kBasico, "Tesvo_001", "Nombre", "", 80, "Pulpo"},
    {"KeyInAnotherSection", kBasico, "Tesvo_001", "Ultimo", "def", 80, "def"},
    {"MissingSection", kBasico, "Tesvo_002", "Nombre", "def", 80, "def"},
    {"DefaultLosesTrailingBlanks", kBasico, "X", "Y", "  a b   ", 80, "  a b"},
    {"ValueTrimmed", "[s]\r\n  clave \t=  \t a  b \t \r\n", "s", "clave", "", 80, "a  b"},
    {"DoubleQuotesDropped", "[s]\r\nk=\" a \"\r\n", "s", "k", "", 80, " a "},
    {"SingleQuotesDropped", "[s]\r\nk='x'\r\n", "s", "k", "", 80, "x"},
    {"UnmatchedQuoteKept", "[s]\r\nk=\"x\r\n", "s", "k", "", 80, "\"x"},
    {"EmptyValueIsNotAbsent", "[s]\r\nk=\r\n", "s", "k", "def", 80, ""},
    {"CutToBufferSize", "[s]\r\nk=1234567\r\n", "s", "k", "", 6, "12345"},
    {"DefaultCutToo", "", "s", "k", "abcdefgh", 4, "abc"},
    {"BufferOfOne", "[s]\r\nk=123\r\n", "s", "k", "", 1, ""},
    {"BufferOfZero", "[s]\r\nk=123\r\n", "s", "k", "", 0, ""},
    {"FirstKeyWins", "[s]\r\nk=1\r\nK=2\r\n", "s", "k", "", 80, "1"},
    {"FirstSectionWins", "[s]\r\na=1\r\n[S]\r\nb=2\r\n", "s", "b", "def", 80, "def"},
    {"KeyBeforeAnySectionIgnored", "k=1\r\n[s]\r\n", "s", "k", "def", 80, "def"},
    {"LineWithoutEqualsIsNoKey", "[s]\r\nk\r\n", "s", "k", "def", 80, "def"},
    {"LfLineEnds", "[s]\na=1\nb=2\n", "s", "b", "", 80, "2"},
    {"CrLineEnds", "[s]\ra=1\rb=2", "s", "b", "", 80, "2"},
    {"BlanksAroundSectionName", "[ s ]\r\nk=1\r\n", "s", "k", "", 80, "1"},
    {"EqualsInValue", "[s]\r\nk=a=b\r\n", "s", "k", "", 80, "a=b"},
};

// The fourth argument names each instance after caso.nombre, so names must be unique and made only
// of letters, digits and underscores, as gtest requires.
INSTANTIATE_TEST_SUITE_P(Casos, LecturaPerfil, ::testing::ValuesIn(kLecturas),
                         [](const auto& info) { return std::string(info.param.nombre); });

// A read of an absent file must not create it.
TEST_F(Perfil, MissingFileGivesTheDefault)
{
    EXPECT_EQ(Leer("s", "k", "def"), "def");
    EXPECT_FALSE(QFile::exists(archivo));
}

TEST_F(Perfil, BackslashPathsReachTheFile)
{
    Escribir("[s]\r\nk=1\r\n");
    // The same file is named with a backslash before its name, and the read is expected to reach
    // it.
    const QString conBarras = entorno.Raiz() + QStringLiteral("\\prueba.ini");
    EXPECT_EQ(GetPrivateProfileStringA("s", "k", "", 80, conBarras), "1");
}

// One write case: antes is the file before the write, and despues is the whole file expected
// afterwards, byte for byte.
struct CasoEscritura
{
    const char* nombre;
    QByteArray antes; // null: no file
    const char* seccion;
    const char* clave;
    QByteArray valor;
    QByteArray despues;
};

void PrintTo(const CasoEscritura& caso, std::ostream* os)
{
    *os << caso.nombre;
}

class EscrituraPerfil : public Perfil, public ::testing::WithParamInterface<CasoEscritura>
{
};

TEST_P(EscrituraPerfil, ChangesOnlyTheKeysLine)
{
    const CasoEscritura& caso = GetParam();
    // isNull, not isEmpty: QByteArray() is null and means no file, while a literal "" would give
    // an empty but non-null array and create an empty file.
    if (!caso.antes.isNull())
        Escribir(caso.antes);
    ASSERT_TRUE(WritePrivateProfileStringA(caso.seccion, caso.clave, caso.valor, archivo));
    // Comparing the whole file checks that every line other than the key's keeps its own blanks,
    // comments and line ends.
    EXPECT_EQ(LeerArchivo(archivo), caso.despues);
}

// A comment line, a key with blanks around it, an empty line and LF-only lines in the last
// section, all of which a write must keep unchanged.
const QByteArray kConComentarios =
    "; catalogo\r\n[Principal]\r\n  Ultimo = 3 \r\nOtra=x\r\n\r\n[Tesvo_001]\nNombre=a\n";

// ReplacesInPlace: the rewritten line takes the caller's spelling "ULTIMO" and loses its blanks,
// while the header stays "[Principal]". A new key goes after the section's last key line, before
// the empty line. New lines end in CRLF even in the LF-only section. In
// LineBreaksInValueBecomeBlanks, CR and LF each become a blank, so "uno\r\nArchivoHTML=x" stays
// one value and adds no key.
const CasoEscritura kEscrituras[] = {
    {"CreatesTheFile", QByteArray(), "Principal", "Ultimo", "5", "[Principal]\r\nUltimo=5\r\n"},
    {"ReplacesInPlace", kConComentarios, "principal", "ULTIMO", "4",
     "; catalogo\r\n[Principal]\r\nULTIMO=4\r\nOtra=x\r\n\r\n[Tesvo_001]\nNombre=a\n"},
    {"AddsKeyAfterTheSectionsLastLine", kConComentarios, "Principal", "Nueva", "1",
     "; catalogo\r\n[Principal]\r\n  Ultimo = 3 \r\nOtra=x\r\nNueva=1\r\n\r\n[Tesvo_001]\nNombre=a\n"},
    {"AddsKeyToLastSection", kConComentarios, "Tesvo_001", "ArchivoHTML", "\\h\\t.htm",
     "; catalogo\r\n[Principal]\r\n  Ultimo = 3 "
     "\r\nOtra=x\r\n\r\n[Tesvo_001]\nNombre=a\nArchivoHTML=\\h\\t.htm\r\n"},
    {"AddsSectionAtTheEnd", kConComentarios, "Tesvo_002", "Nombre", "b",
     kConComentarios + "[Tesvo_002]\r\nNombre=b\r\n"},
    {"FileWithoutFinalLineEnd", "[s]\r\na=1", "s", "b", "2", "[s]\r\na=1\r\nb=2\r\n"},
    {"NewSectionAfterUnendedLine", "[s]\r\na=1", "t", "b", "2", "[s]\r\na=1\r\n[t]\r\nb=2\r\n"},
    {"EmptyValue", "[s]\r\na=1\r\n", "s", "a", "", "[s]\r\na=\r\n"},
    {"LineBreaksInValueBecomeBlanks", "[s]\r\n", "s", "Nombre", "uno\r\nArchivoHTML=x",
     "[s]\r\nNombre=uno  ArchivoHTML=x\r\n"},
};

INSTANTIATE_TEST_SUITE_P(Casos, EscrituraPerfil, ::testing::ValuesIn(kEscrituras),
                         [](const auto& info) { return std::string(info.param.nombre); });

// The write must fail without creating the missing folders.
TEST_F(Perfil, WriteFailsWhenTheFolderIsMissing)
{
    const QString enNada = entorno.Raiz() + QStringLiteral("/no/hay/prueba.ini");
    EXPECT_FALSE(WritePrivateProfileStringA("s", "k", "v", enNada));
    EXPECT_FALSE(QDir(entorno.Raiz() + QStringLiteral("/no")).exists());
}

// Each name could otherwise end a section header, split a key from its value, break the line, or
// be blank only; refusing it must happen before any file is made.
TEST_F(Perfil, NamesThatWouldBreakTheFileAreRefused)
{
    EXPECT_FALSE(WritePrivateProfileStringA("a]b", "k", "v", archivo));
    EXPECT_FALSE(WritePrivateProfileStringA("s", "k=x", "v", archivo));
    EXPECT_FALSE(WritePrivateProfileStringA("s", "k\r\nj", "v", archivo));
    EXPECT_FALSE(WritePrivateProfileStringA("  ", "k", "v", archivo));
    EXPECT_FALSE(WritePrivateProfileStringA("s", " [k", "v", archivo)); // would read as a section
    EXPECT_FALSE(QFile::exists(archivo));
}

// Each read must return the value of the write just before it, so anything the module keeps
// between calls must be refreshed by its own writes.
TEST_F(Perfil, ReadsSeeEveryWrite)
{
    for (int i = 0; i < 50; ++i) {
        ASSERT_TRUE(WritePrivateProfileStringA("s", "k", QByteArray::number(i), archivo));
        ASSERT_EQ(Leer("s", "k"), QByteArray::number(i));
    }
}

TEST_F(Perfil, FileRewrittenInPlaceIsReadAgain)
{
    // Another program rewrites the file in place, same size, right after a read.
    Escribir("[s]\r\nk=1\r\n");
    ASSERT_EQ(Leer("s", "k"), "1");
    // This rewrite does not go through the module and leaves the size unchanged, so a kept parse
    // cannot be judged current by size alone.
    Escribir("[s]\r\nk=2\r\n");
    EXPECT_EQ(Leer("s", "k"), "2");
}

TEST_F(Perfil, WriteReplacesTheFileAtomically)
{
    Escribir("[s]\r\nk=viejo\r\n");
    QFile abierto(archivo);
    ASSERT_TRUE(abierto.open(QIODevice::ReadOnly));
    // The old bytes stay readable through the open handle only if the write puts a new file under
    // the name instead of truncating and refilling the one that is open.
    ASSERT_TRUE(WritePrivateProfileStringA("s", "k", "nuevo", archivo));
    // A reader that had the file open still reads the whole old file.
    EXPECT_EQ(abierto.readAll(), "[s]\r\nk=viejo\r\n");
    EXPECT_EQ(Leer("s", "k"), "nuevo");
}

TEST_F(Perfil, ReaderBesideAWriterNeverSeesAPartialFile)
{
    // Later writes only add Tesvo_i sections after this one, so every complete version of the file
    // begins with the same bytes.
    ASSERT_TRUE(WritePrivateProfileStringA("Principal", "Ultimo", "7", archivo));
    // Atomic, because the writer thread sets it while the main loop reads it.
    std::atomic<bool> fin = false;
    std::thread escritor([&] {
        // Each write adds a section with a 200-byte value, so the file grows and every replace
        // writes more bytes.
        for (int i = 0; i < 300; ++i)
            WritePrivateProfileStringA("Tesvo_" + QByteArray::number(i), "Nombre", QByteArray(200, 'x'),
                                       archivo);
        fin = true;
    });
    // The reader opens the file directly, as another process would, outside this module's own lock.
    int lecturas = 0;
    int fallos = 0;
    while (!fin) {
        ++lecturas;
        // An empty or half-written file, as a truncate-and-rewrite would leave for a moment, fails
        // this prefix check.
        if (!LeerArchivo(archivo).startsWith("[Principal]\r\nUltimo=7\r\n"))
            ++fallos;
    }
    escritor.join();
    // This checks that the loop ran at least once while the writer was working.
    EXPECT_GT(lecturas, 0);
    EXPECT_EQ(fallos, 0);
}

// A writer killed at any moment leaves a file that reads; what it may leave beside it, the next write
// removes.
TEST_F(Perfil, KilledWriterLeavesAFileThatReadsAndTheNextWriteClearsUp)
{
    ASSERT_TRUE(WritePrivateProfileStringA("Principal", "Ultimo", "7", archivo));
    // The size makes each replace long enough that a kill often lands in the middle of one.
    const QByteArray grande(1 << 20, 'x'); // each replace writes about a megabyte
    for (int vuelta = 0; vuelta < 20; ++vuelta) {
        const pid_t hijo = ::fork();
        ASSERT_GE(hijo, 0);
        // The child loops until it is killed and never returns into the test code.
        if (hijo == 0) {
            for (int i = 0;; ++i)
                WritePrivateProfileStringA("Tesvo", "Nombre", QByteArray::number(i) + grande, archivo);
        }
        // The wait grows each round, from 3000 µs in round 0 to 3000 + 1500 × 19 = 31500 µs in
        // round 19, so kills fall at different points of a write.
        std::this_thread::sleep_for(std::chrono::microseconds(3000 + 1500 * vuelta));
        ::kill(hijo, SIGKILL);
        ::waitpid(hijo, nullptr, 0);
        // QDir::Hidden is needed because the names beside the file begin with a dot.
        const QStringList quedan = QDir(entorno.Raiz()).entryList(QDir::Files | QDir::Hidden);
        EXPECT_TRUE(quedan.contains("prueba.ini")) << "round " << vuelta;
        // Only the moment between naming the new file and renaming it may leave one behind.
        EXPECT_LE(quedan.size(), 2) << "round " << vuelta;
        // The child never rewrites Principal/Ultimo, so any complete version of the file reads 7.
        EXPECT_EQ(Leer("Principal", "Ultimo"), "7");
    }
    // What a writer killed between naming its new file and renaming it leaves, the next write removes;
    // the new file of a writer still at work (it holds its lock) and a hidden file of the user's own
    // with a similar name stay.
    EscribirArchivo(entorno.Raiz() + "/.prueba.ini.a1b2c3", "[Tesvo]\r\nNombre=1\r\n");
    // A dot name whose ending is not shaped like the writer's new files, so it must stay.
    EscribirArchivo(entorno.Raiz() + "/.prueba.ini.copia", "mio");
    EscribirArchivo(entorno.Raiz() + "/.prueba.ini.vivo00", "[Tesvo]\r\nNombre=2\r\n");
    const int vivo = ::open(QFile::encodeName(entorno.Raiz() + "/.prueba.ini.vivo00").constData(), O_RDONLY);
    // flock works on a read-only descriptor; the exclusive lock is held across the write below,
    // until close, so the writer treats this file as belonging to a writer still at work.
    ASSERT_EQ(::flock(vivo, LOCK_EX), 0);
    ASSERT_TRUE(WritePrivateProfileStringA("Principal", "Ultimo", "8", archivo));
    ::close(vivo);
    // The expected list is in name order, which entryList gives by default; a leftover from the
    // last killed child is also expected to be gone.
    EXPECT_EQ(QDir(entorno.Raiz()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{".prueba.ini.copia", ".prueba.ini.vivo00", "prueba.ini"}));
}

// What is under the file's name when it is not a regular file of the program's own.
struct CasoNoRegular
{
    const char* nombre;
    // Puts the non-regular thing under archivo; fuera is the path of the outside file that the
    // link case points at.
    std::function<void(const QString& archivo, const QString& fuera)> plantar;
};

void PrintTo(const CasoNoRegular& caso, std::ostream* os)
{
    *os << caso.nombre;
}

class PerfilNoRegular : public Perfil, public ::testing::WithParamInterface<CasoNoRegular>
{
};

// A file elsewhere that a link may point at; it must never change.
const QByteArray kAjeno = "[s]\r\nk=ajeno\r\n";

// A link to /dev/zero or a pipe could make a read never end, and a link elsewhere could make a
// write change another file.
const CasoNoRegular kNoRegulares[] = {
    {"LinkToAFileElsewhere", [](const QString& a, const QString& f) { QFile::link(f, a); }},
    {"LinkToDevZero", [](const QString& a, const QString&) { QFile::link(QStringLiteral("/dev/zero"), a); }},
    {"Pipe", [](const QString& a, const QString&) { ::mkfifo(QFile::encodeName(a).constData(), 0600); }},
    {"Folder", [](const QString& a, const QString&) { QDir().mkpath(a); }},
    {"LargerThan16MB",
     [](const QString& a, const QString&) {
         // The header bytes make the file just over 16 × 1024 × 1024 bytes, so it is expected to
         // be refused for its size.
         EscribirArchivo(a, "[s]\r\nk=grande\r\n" + QByteArray(16 * 1024 * 1024, ';'));
     }},
};

TEST_P(PerfilNoRegular, ReadsAsNoFileAndIsNeverWritten)
{
    const QString fuera = entorno.Raiz() + QStringLiteral("/fuera/ajeno.ini");
    EscribirArchivo(fuera, kAjeno);
    GetParam().plantar(archivo, fuera);
    // QDir::System is needed so the pipe and links appear in the listing taken after planting.
    const QStringList antes = QDir(entorno.Raiz()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System);

    // Neither call may wait on a pipe or read a device without end.
    EXPECT_EQ(Leer("s", "k", "def"), "def");
    EXPECT_FALSE(platform::ExisteArchivoPerfil(archivo));
    EXPECT_FALSE(WritePrivateProfileStringA("s", "k", "nuevo", archivo));
    // The batch write must refuse the name as the single-key write does.
    EXPECT_FALSE(platform::GrabarClavesPerfil("s", {{"k", "1"}, {"j", "2"}}, archivo));

    // The target of the link stays byte for byte the same, so no write followed the link.
    EXPECT_EQ(LeerArchivo(fuera), kAjeno);
    // No new name may appear, such as a half-written new file.
    EXPECT_EQ(QDir(entorno.Raiz()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System), antes)
        << "no file left beside it";
    // Nothing is written beside the link's target either.
    EXPECT_EQ(QDir(entorno.Raiz() + QStringLiteral("/fuera")).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("ajeno.ini")});
}

INSTANTIATE_TEST_SUITE_P(Casos, PerfilNoRegular, ::testing::ValuesIn(kNoRegulares),
                         [](const auto& info) { return std::string(info.param.nombre); });

// One batch case: antes null means no file, and claves are written in list order.
struct CasoLote
{
    const char* nombre;
    QByteArray antes; // null: no file
    const char* seccion;
    QList<QPair<QByteArray, QByteArray>> claves;
};

void PrintTo(const CasoLote& caso, std::ostream* os)
{
    *os << caso.nombre;
}

class LotePerfil : public Perfil, public ::testing::WithParamInterface<CasoLote>
{
};

// Writing a section's keys together leaves the bytes that writing them one by one leaves, and the parse
// kept after the write reads as a fresh parse of the new file.
TEST_P(LotePerfil, EqualsKeyByKeyWrites)
{
    const CasoLote& caso = GetParam();
    // A second file starts with the same bytes and gets the same keys one write at a time, to
    // serve as the reference.
    const QString unoAUno = entorno.Raiz() + QStringLiteral("/uno-a-uno.ini");
    if (!caso.antes.isNull()) {
        Escribir(caso.antes);
        EscribirArchivo(unoAUno, caso.antes);
        Leer("x", "y"); // the file's parse is kept before the write
    }
    // The batch goes to archivo and the single writes to unoAUno.
    ASSERT_TRUE(platform::GrabarClavesPerfil(caso.seccion, caso.claves, archivo));
    for (const auto& [clave, valor] : caso.claves)
        ASSERT_TRUE(WritePrivateProfileStringA(caso.seccion, clave, valor, unoAUno));
    const QByteArray bytes = LeerArchivo(archivo);
    EXPECT_EQ(bytes, LeerArchivo(unoAUno));

    // copia has never been read before, so its reads come from a fresh parse, while reads of
    // archivo may use what the module kept; each section and key pair must read the same from
    // both.
    const QString copia = entorno.Raiz() + QStringLiteral("/copia.ini");
    EscribirArchivo(copia, bytes);
    for (const char* seccion : {caso.seccion, "Principal", "Tesvo_001", "s"})
        for (const char* clave : {"Nombre", "ArchivoHTML", "FaltanArchivos", "Ultimo", "k", "a", "K"})
            EXPECT_EQ(Leer(seccion, clave), GetPrivateProfileStringA(seccion, clave, "-", 80, copia))
                << seccion << "/" << clave;
}

// Four keys, one of them a value with backslashes.
const QList<QPair<QByteArray, QByteArray>> kClavesTesvo = {{"Nombre", "El pulpo"},
                                                           {"TesvoNro", "2"},
                                                           {"ArchivoHTML", "\\htmtesvo\\t2.htm"},
                                                           {"FaltanArchivos", "F"}};

// ExistingSectionSomeKeysPresent names the section in another case and replaces "nombre = viejo".
// SameKeyTwiceLastWins writes k and then K, which are the same key without case, so " 2 " wins,
// and "x\r\ny" has a line break. SectionLaterDuplicated has a later [S] that reads never reach.
const CasoLote kLotes[] = {
    {"NewFile", QByteArray(), "Tesvo_002", kClavesTesvo},
    {"NewSectionAfterUnendedLine", "[Principal]\r\nUltimo=1", "Tesvo_002", kClavesTesvo},
    {"ExistingSectionSomeKeysPresent", "[Tesvo_002]\nnombre = viejo \n\n[Principal]\r\nUltimo=1\r\n",
     "tesvo_002", kClavesTesvo},
    {"SameKeyTwiceLastWins", "[Principal]\r\n", "Tesvo_009", {{"k", "1"}, {"K", " 2 "}, {"a", "x\r\ny"}}},
    {"SectionLaterDuplicated", "[s]\r\na=1\r\n[S]\r\nk=2\r\n", "s", {{"k", "3"}, {"a", "4"}}},
};

INSTANTIATE_TEST_SUITE_P(Casos, LotePerfil, ::testing::ValuesIn(kLotes),
                         [](const auto& info) { return std::string(info.param.nombre); });

TEST_F(Perfil, BatchWithAnUnwritableNameWritesNothing)
{
    Escribir("[s]\r\nk=1\r\n");
    // One unwritable name anywhere in the batch must refuse it all.
    EXPECT_FALSE(platform::GrabarClavesPerfil("s", {{"k", "2"}, {"mal=nombre", "3"}}, archivo));
    // The file is untouched, so names are checked before any byte is written.
    EXPECT_EQ(LeerArchivo(archivo), "[s]\r\nk=1\r\n");
}

} // namespace
