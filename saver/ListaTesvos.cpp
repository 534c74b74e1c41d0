/*
 * Reads the catalogue of the files folder into lists that share one position for each listed
 * tesvo, with index 0 an empty entry. Posiciones maps a catalogue number to that position, and it
 * stays 0 for any number not listed. When there is no catalogue, the lists are left as they were.
 */
#include "saver/ListaTesvos.h"

#include "saver/vSSaver.h"
#include "shared/Catalogo.h"
#include "shared/Opciones.h"

#include <algorithm>

namespace {

struct EstadoListaTesvos
{
    QStringList Nombres;
    QStringList ArchivosPIC;
};

EstadoListaTesvos estado;

} // namespace

QStringList& Nombres = estado.Nombres;
QStringList& ArchivosPIC = estado.ArchivosPIC;

void Reiniciar_Lista_Tesvos()
{
    estado = EstadoListaTesvos{};
}

qint16 Leer_Lista_Catalogo()
{
    const QString carpeta = Opciones.DirectorioArchivos;
    if (!Existe_Catalogo(carpeta)) {
        NoHayTesvos = true;
        return 0;
    }
    const ListaCatalogo lista = Enumerar_Catalogo_Lista(carpeta);
    // A negative last number (only a hand-edited catalogue holds one) lists nothing.
    const int N = std::max<int>(lista.ultimo, 0);
    // With entries numbered 3 and 7 and a last number of 7, Posiciones[3] is 1 and Posiciones[7]
    // is 2; Nombres holds an empty name, then the name of 3, then the name of 7.
    Posiciones = QVector<qint16>(N + 2, 0);
    Nombres = {QString()};
    ArchivosHTML = {QString()};
    ArchivosPIC = {QString()};
    qint16 k = 0;
    for (const EntradaCatalogo& entrada : lista.entradas) {
        // Numbers outside 1 to N would fall outside Posiciones, so they are skipped.
        if (entrada.numero < 1 || entrada.numero > N)
            continue;
        ++k;
        Posiciones[entrada.numero] = k;
        Nombres << entrada.nombre;
        ArchivosHTML << entrada.archivoHTML;
        ArchivosPIC << entrada.archivoPIC;
    }
    return k;
}

QString Texto_Entrada_Tesvo(qint16 numero, const QString& nombre)
{
    // The number is padded with spaces to three characters: 7 and "Sol" give "  7 ) - Sol".
    return QStringLiteral("%1").arg(numero, 3) + QStringLiteral(" ) - ") + nombre;
}
