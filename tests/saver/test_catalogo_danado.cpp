// Damaged catalogues: last numbers at and beyond the 16-bit range, negative numbers, gaps and pages
// that are all missing. The real show starts, shows what it can and ends on a click or on the
// termination signal; the options dialog loads its list and closes.
#include "common/ServidorX.h"

#include "platform/settings.h"
#include "saver/ListaTesvos.h"
#include "saver/frmSsetup.h"
#include "saver/vSSaver.h"
#include "shared/Opciones.h"
#include "shared/wSSaver.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QTest>

#include <ostream>

namespace {

enum class Fin
{
    Clic,
    Senal
};

struct CasoCatalogo
{
    const char* nombre;
    QByteArray ultimo;          // Ultimo_Tesvo_Cacheado as written in the file
    std::vector<int> conPagina; // catalogued numbers whose page is on disk
    std::vector<int> sinPagina; // catalogued numbers whose page file is missing
    QString ordenRotacion;      // OrdenRotacion setting
    QString aMostrar;           // TesvoAMostrar setting
    Fin fin;                    // how the show is ended
    QStringList actualEsperado; // TesvoActual written at the end (any of these)
    int enLista;                // tesvos the options dialog counts
};

void PrintTo(const CasoCatalogo& caso, std::ostream* os)
{
    *os << caso.nombre;
}

QString Relativa(int n)
{
    return QStringLiteral("\\htmtesvo\\danado\\tesvo%1.htm").arg(n);
}

// The catalogue file and the pages of a case, in the files folder `carpeta`.
void Escribir_Caso(const QString& carpeta, const CasoCatalogo& caso)
{
    QByteArray ini = "[Principal]\r\nUltimo_Tesvo_Cacheado=" + caso.ultimo + "\r\n";
    auto seccion = [&](int n) {
        const QByteArray numero = QByteArray::number(n).rightJustified(3, '0');
        ini += "[Tesvo_" + numero + "]\r\nNombre=Tesvo " + QByteArray::number(n) +
               "\r\nArchivoHTML=" + Relativa(n).toLatin1() + "\r\nArchivoPIC=foto.jpg\r\n";
    };
    for (int n : caso.conPagina) {
        seccion(n);
        EscribirArchivo(carpeta + QString(Relativa(n)).replace(QLatin1Char('\\'), QLatin1Char('/')),
                        "<html><body><h5>Tesvo " + QByteArray::number(n) +
                            "</h5><p>Un texto que sube.</p><p>Fulvo Quenardi</p></body></html>");
    }
    for (int n : caso.sinPagina)
        seccion(n);
    EscribirArchivo(carpeta + QStringLiteral("/Abisora.ini"), ini);
}

class CatalogoDanado : public ::testing::TestWithParam<CasoCatalogo>
{
protected:
    void SetUp() override
    {
        carpeta = entorno.Raiz() + QStringLiteral("/KVTSS");
        QDir().mkpath(carpeta);
        Grabar_Registro(Ambito::Maquina, kClaveAbisora, QStringLiteral("DirectorioArchivos"), carpeta);
        Grabar_Registro(Ambito::Usuario, kClaveAbisora, QStringLiteral("OrdenRotacion"),
                        GetParam().ordenRotacion);
        Grabar_Registro(Ambito::Usuario, kClaveAbisora, QStringLiteral("TesvoAMostrar"), GetParam().aMostrar);
        Grabar_Registro(Ambito::Usuario, kClaveAbisora, QStringLiteral("DLArchivos"),
                        QStringLiteral("FALSE"));
        Escribir_Caso(carpeta, GetParam());
    }
    QString Guardado(const QString& nombre)
    {
        QString texto;
        Leer_Registro(Ambito::Usuario, kClaveAbisora, nombre, texto);
        return texto;
    }
    Entorno entorno;
    QString carpeta;
};

TEST_P(CatalogoDanado, ShowStartsAndEndsNormally)
{
    const CasoCatalogo& caso = GetParam();
    ServidorX x({{640, 480}});
    ASSERT_TRUE(x.Listo());
    x.Xdotool({QStringLiteral("mousemove"), QStringLiteral("320"), QStringLiteral("240")});
    QProcess* abisora = x.Abisora({QStringLiteral("/s")}, entorno);
    // The show is up once the text area shows the bubbles; then the first tesvo had time to load.
    const QRect zona(260, 120, 300, 280);
    auto burbujas = [&] {
        const QImage captura = x.Captura();
        int si = 0, total = 0;
        for (int y = zona.top(); y <= zona.bottom(); y += 4)
            for (int x2 = zona.left(); x2 <= zona.right(); x2 += 4, ++total) {
                const QRgb p = captura.pixel(x2, y);
                si += qBlue(p) >= qRed(p) + 12 && qRed(p) > 120 ? 1 : 0;
            }
        return total > 0 && si > total / 2;
    };
    ASSERT_TRUE(ServidorX::Esperar(burbujas)) << "the show appears";
    QThread::msleep(1000);
    ASSERT_EQ(abisora->state(), QProcess::Running);
    if (caso.fin == Fin::Clic)
        x.Xdotool({QStringLiteral("click"), QStringLiteral("1")});
    else
        abisora->terminate();
    ASSERT_TRUE(abisora->waitForFinished(5000)) << "the show ends";
    EXPECT_EQ(abisora->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(abisora->exitCode(), 0);
    EXPECT_TRUE(caso.actualEsperado.contains(Guardado(QStringLiteral("TesvoActual"))))
        << "TesvoActual written: " << Guardado(QStringLiteral("TesvoActual")).toStdString();
}

TEST_P(CatalogoDanado, OptionsDialogListsWhatItCanAndCloses)
{
    const CasoCatalogo& caso = GetParam();
    Opciones = RegistroOpciones{};
    QPointer<frmSsetup> dialogo = new frmSsetup;
    dialogo->Form_Load();
    EXPECT_EQ(dialogo->findChild<QLabel*>(QStringLiteral("Label4"))->text(), QString::number(caso.enLista));
    // With nothing to list, the dialog says how to get tesvos instead of showing an empty list.
    EXPECT_EQ(dialogo->findChild<QComboBox*>(QStringLiteral("cmbTesvos"))->count(),
              caso.enLista > 0 ? caso.enLista + 1 : 0);
    EXPECT_EQ(dialogo->findChild<QLabel*>(QStringLiteral("lblNOHAY"))->isVisible(), caso.enLista == 0);
    QTest::keyClick(dialogo.data(), Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialogo.isNull()) << "Escape closes the dialog";
    delete dialogo.data();
}

const CasoCatalogo kCatalogos[] = {
    {"RandomUpTo32766", "32766", {1, 32766}, {}, "0", "0", Fin::Clic, {"1", "32766"}, 2},
    // In order from the first, without a tesvo 1: the walk down from 1 wraps to the highest.
    {"InOrderUpTo32767", "32767", {5, 32767}, {}, "1", "0", Fin::Senal, {"32767"}, 2},
    {"ChosenAbsent32767SettlesBelow", "32767", {9}, {}, "0", "32767", Fin::Clic, {"9"}, 1},
    {"BeyondTheRangeReadsAs32767", "99999", {3, 32767}, {}, "2", "0", Fin::Senal, {"32767"}, 2},
    {"NegativeLastShowsNoTesvos", "-7", {1}, {}, "0", "0", Fin::Clic, {"0"}, 0},
    {"OnlyGapsUpTo32767", "32767", {}, {}, "0", "0", Fin::Senal, {"0"}, 0},
    {"EveryPageMissing", "32767", {}, {2, 40, 32000}, "0", "0", Fin::Clic, {"2", "40", "32000"}, 3},
    {"NotANumber", "muchos", {1}, {}, "0", "0", Fin::Senal, {"0"}, 0},
};

INSTANTIATE_TEST_SUITE_P(Catalogo, CatalogoDanado, ::testing::ValuesIn(kCatalogos),
                         [](const auto& info) { return std::string(info.param.nombre); });

} // namespace
