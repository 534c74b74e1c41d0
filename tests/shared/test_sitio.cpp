// The sample tesvo site: every page reads by the format's rules and names pictures that exist, and the
// site shows the variations that real sites have.
#include "ImprimirQt.h"
#include "shared/Buscar.h"
#include "shared/PaginaTesvo.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

// ABISORA_SOURCE_DIR is a string macro given at build time, joined to the path by literal
// concatenation.
const QString kSitio = QStringLiteral(ABISORA_SOURCE_DIR "/sample/site");

// Keyed by the number that Numero_De_Ruta takes from the path, so iteration runs in ascending page
// number; a later path with the same number replaces the earlier one.
std::map<int, QString> Paginas()
{
    std::map<int, QString> paginas;
    QDirIterator it(kSitio + QStringLiteral("/htmtesvo"), {QStringLiteral("tesvo*.htm")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString ruta = it.next();
        paginas[Numero_De_Ruta(ruta)] = ruta;
    }
    return paginas;
}

TEST(SitioDeMuestra, EveryPageReadsByTheFormat)
{
    const auto paginas = Paginas();
    ASSERT_GE(paginas.size(), 20u);
    for (const auto& [numero, ruta] : paginas) {
        SCOPED_TRACE(ruta.toStdString());
        const PaginaTesvo p = Leer_Pagina_Tesvo(ruta);
        const QString carpeta = CarpetaPagina(ruta);
        // The page lies in the folder of its group of ten.
        const int primero = (numero - 1) / 10 * 10 + 1;
        EXPECT_TRUE(carpeta.endsWith(QStringLiteral("%1-%2/").arg(primero).arg(primero + 9)));
        EXPECT_FALSE(p.Titulo.isEmpty());
        EXPECT_GT(Recortar(Html_A_Texto(p.Texto)).size(), 300);
        EXPECT_LT(p.Marca, Leer_Texto_Pagina(ruta).size()); // signed
        // Picture names are relative to the page's folder.
        EXPECT_TRUE(QFileInfo::exists(carpeta + p.Foto)) << p.Foto.toStdString();
        if (!p.FotoTexto.isEmpty()) {
            EXPECT_TRUE(QFileInfo::exists(carpeta + p.FotoTexto)) << p.FotoTexto.toStdString();
        }
        if (!p.FondoPagina.isEmpty()) {
            EXPECT_TRUE(QFileInfo::exists(carpeta + p.FondoPagina)) << p.FondoPagina.toStdString();
        }

        // What the downloader takes: the same title, and pictures that exist.
        const LecturaDescarga d = Leer_Pagina_Descarga(Leer_Texto_Pagina(ruta));
        EXPECT_EQ(d.titulo, p.Titulo);
        for (const QString& imagen : d.imagenes)
            EXPECT_TRUE(QFileInfo::exists(carpeta + imagen)) << imagen.toStdString();
        // Every reference stays inside the site.
        for (const QString& ref : d.imagenes + QStringList{d.fondo})
            EXPECT_TRUE(QFileInfo(carpeta + ref)
                            .canonicalFilePath()
                            .startsWith(QFileInfo(kSitio).canonicalFilePath()));
    }
}

TEST(SitioDeMuestra, HasTheVariationsOfARealSite)
{
    const auto paginas = Paginas();
    std::set<int> digitos;
    int notasEncabezado = 0, notasPie = 0, fondos = 0, segundas = 0, crudas = 0, indec = 0;
    bool hueco = false;
    int anterior = 0;
    for (const auto& [numero, ruta] : paginas) {
        const QString nombre = QFileInfo(ruta).completeBaseName();
        // The five characters of "tesvo" are subtracted, so "tesvo07" counts 2 digits; the site
        // must have one-, two- and three-digit names.
        digitos.insert(int(nombre.size() - 5));
        // A gap means some number is skipped, as when 5 is followed by 7.
        hueco = hueco || numero > anterior + 1;
        anterior = numero;
        const PaginaTesvo p = Leer_Pagina_Tesvo(ruta);
        // Each bool adds 0 or 1, so every counter counts pages.
        notasEncabezado += p.NotaAlPie.startsWith(QStringLiteral("<h5"), Qt::CaseInsensitive);
        notasPie += !p.NotaAlPie.isEmpty() && !p.NotaAlPie.startsWith(QLatin1Char('<'));
        fondos += p.FondoPagina.startsWith(QStringLiteral("../fondos/"));
        segundas += !p.FotoTexto.isEmpty();
        const QString texto = Leer_Texto_Pagina(ruta);
        crudas += texto.contains(QRegularExpression(QStringLiteral("[áéíóúñ]")));
        indec += ruta.contains(QStringLiteral("/indec"));
    }
    EXPECT_EQ(digitos, (std::set<int>{1, 2, 3}));
    EXPECT_TRUE(hueco);
    EXPECT_EQ(indec, 1);
    EXPECT_GT(notasEncabezado, 0);
    EXPECT_GT(notasPie, 0);
    EXPECT_GT(fondos, 0);
    EXPECT_GT(segundas, 0);
    EXPECT_GT(crudas, 0); // accents written as Windows-1252 bytes, not only as references
}

} // namespace
