// tesvocheck: shows a tesvo page's author what the screen saver and the downloader take from it.
//
//   tesvocheck PAGE.htm        one JSON object: the parts the screen saver cuts, what the downloader
//                              records, and warnings for the author
//   tesvocheck --html2text     standard input converted with the screen saver's Html_A_Texto
//   tesvocheck --html2line     ... with Html_A_Linea
//   tesvocheck --downloader    ... with the downloader's Html_A_Texto
//
// Input is read as a page file is read: Windows-1252, lines joined with nothing between them.
// Output is UTF-8 JSON. Exit status: 0 done, 1 the page file cannot be read, 2 wrong arguments.
#include "Json.h"

#include "shared/Buscar.h"
#include "shared/CodePage1252.h"
#include "shared/HTML2Text.h"
#include "shared/PaginaTesvo.h"

#include <QFile>

#include <cstdio>

namespace {

struct Aviso
{
    const char* codigo;
    QString texto;
};

// Picture tags whose inside holds no double quote: their reference is the whole inside of the tag.
bool Hay_Imagen_Sin_Comillas(const QString& texto)
{
    const QString minusculas = Minusculas(texto);
    for (qsizetype tag = InStr(1, minusculas, u"<img"); tag > 0; tag = InStr(tag + 4, minusculas, u"<img")) {
        const qsizetype cierre = InStr(tag + 2, minusculas, u">");
        const QString dentro = Mid(texto, tag + 4, (cierre > 0 ? cierre : texto.size() + 1) - tag - 4);
        if (!dentro.contains(QLatin1Char('"')))
            return true;
    }
    return false;
}

std::vector<Aviso> Avisos(const QString& texto, const PaginaTesvo& p, const LecturaDescarga& d, bool cortada)
{
    const QString minusculas = Minusculas(texto);
    std::vector<Aviso> avisos;
    auto aviso = [&](const char* codigo, const char* mensaje) {
        avisos.push_back({codigo, QString::fromUtf8(mensaje)});
    };
    if (cortada)
        aviso("pagina_larga", "La página tiene más de 32767 caracteres: sólo se lee el comienzo.");
    if (InStr(1, minusculas, u"quenardi") == 0)
        aviso(
            "sin_firma",
            "La página no tiene la firma del autor (Quenardi): el texto sigue hasta el final de la página.");
    else if (InStr(1, minusculas, u"fulvo quenardi") == 0)
        aviso("sin_firma_completa",
              "La firma no dice \"Fulvo Quenardi\": el descargador no ve dónde termina el texto.");
    if (Recortar(Html_A_Texto(p.Texto)).isEmpty())
        aviso("texto_vacio", "La zona de texto está vacía: faltan párrafos <p> ... </p> antes de la firma.");
    if (p.Titulo.isEmpty())
        aviso("sin_titulo",
              "No hay un título utilizable: falta un encabezado <h5> ... </h5> antes del texto.");
    if (d.imagenes.isEmpty())
        aviso("sin_imagenes",
              "Ninguna etiqueta <img> tiene un valor entre comillas: el descargador no registra el tesvo.");
    else if (!d.hayTitulo)
        aviso("sin_nombre",
              "El descargador no encuentra título (\"un tesvo sin nombre\"): el tesvo no se registra.");
    if (Hay_Imagen_Sin_Comillas(texto))
        aviso("imagen_sin_comillas", "Una etiqueta <img> no tiene el nombre del archivo entre comillas.");
    return avisos;
}

QByteArray Revisar(const QString& ruta, const QByteArray& bytes)
{
    const QString texto = Leer_Texto_Pagina(ruta);
    const PaginaTesvo p = Leer_Pagina_Tesvo(ruta);
    const LecturaDescarga d = Leer_Pagina_Descarga(texto);
    qsizetype caracteres = 0;
    for (const char b : bytes)
        caracteres += (b != '\r' && b != '\n');

    Json j;
    j.Abrir();
    j.Clave("Numero").Numero(p.Numero);
    j.Clave("Marca").Numero(p.Marca);
    j.Clave("InicioTexto").Numero(p.InicioTexto);
    j.Clave("FinTexto").Numero(p.FinTexto);
    j.Clave("Texto").Texto(p.Texto);
    j.Clave("Titulo").Texto(p.Titulo);
    j.Clave("Foto").Texto(p.Foto);
    j.Clave("FotoTexto").Texto(p.FotoTexto);
    j.Clave("FondoPagina").Texto(p.FondoPagina);
    j.Clave("NotaAlPie").Texto(p.NotaAlPie);
    j.Clave("CarpetaPagina").Texto(CarpetaPagina(ruta));

    j.Clave("descarga").Abrir();
    if (d.hayTitulo) {
        j.Clave("Nombre").Texto(d.titulo);
        j.Clave("TesvoNro").Texto(QStringLiteral("%1").arg(p.Numero, 3, 10, QLatin1Char('0')));
    } else {
        j.Clave("Nombre").Nulo();
        j.Clave("TesvoNro").Nulo();
    }
    if (d.imagenes.isEmpty())
        j.Clave("ArchivoPIC").Nulo();
    else
        j.Clave("ArchivoPIC").Texto(d.archivoPIC);
    j.Clave("Imagenes").Lista(d.imagenes);
    j.Clave("Fondo").Texto(d.fondo);
    j.Cerrar();

    j.Clave("avisos").AbrirLista();
    for (const Aviso& a : Avisos(texto, p, d, caracteres > kLargoMaximoPagina)) {
        j.Abrir();
        j.Clave("codigo").Texto(QString::fromLatin1(a.codigo));
        j.Clave("texto").Texto(a.texto);
        j.Cerrar();
    }
    j.CerrarLista();
    j.Cerrar();
    return j.Resultado();
}

QByteArray Leer_Entrada()
{
    QFile entrada;
    if (!entrada.open(stdin, QIODevice::ReadOnly))
        return {};
    return entrada.readAll();
}

// Standard input as a page file is read, without the page length limit.
QString Texto_Entrada()
{
    QByteArray bytes = Leer_Entrada();
    bytes.replace("\r", "").replace("\n", "");
    return Decodificar_1252(bytes);
}

void Escribir(const QByteArray& salida)
{
    std::fwrite(salida.constData(), 1, salida.size(), stdout);
    std::fputc('\n', stdout);
}

int Uso()
{
    std::fputs("uso: tesvocheck PAGINA.htm\n"
               "     tesvocheck --html2text | --html2line | --downloader  < fragmento\n",
               stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return Uso();
    const QString argumento = QString::fromLocal8Bit(argv[1]);
    if (argumento == QLatin1String("--html2text")) {
        Escribir(Json::Cadena(Html_A_Texto(Texto_Entrada())));
    } else if (argumento == QLatin1String("--html2line")) {
        Escribir(Json::Cadena(Html_A_Linea(Texto_Entrada())));
    } else if (argumento == QLatin1String("--downloader")) {
        Escribir(Json::Cadena(Html_A_Texto(Texto_Entrada(), VarianteHtml::Descargador)));
    } else if (argumento.startsWith(QLatin1String("--"))) {
        return Uso();
    } else {
        QFile archivo(argumento);
        if (!archivo.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "tesvocheck: no se puede leer %s\n", argv[1]);
            return 1;
        }
        Escribir(Revisar(argumento, archivo.readAll()));
    }
    return 0;
}
