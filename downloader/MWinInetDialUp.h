#pragma once
// The dial-up operations of the system's internet library, under their Windows names. They reach the
// platform's internet group, which a test can replace with a recording stand-in.

#include "platform/internet.h"

#include <QString>
#include <QtGlobal>

inline constexpr quint32 INTERNET_AUTODIAL_FORCE_ONLINE = 1;
inline constexpr quint32 INTERNET_AUTODIAL_FORCE_UNATTENDED = 2;

// True when a connection exists; `flags` receives its INTERNET_CONNECTION_* bits.
bool InternetGetConnectedState(quint32& flags, quint32 reservado);
// Dials the default connection; `ventana` is the parent window for any dialog (0: none).
bool InternetAutodial(quint32 flags, quintptr ventana);
// Brings the system online for the host of `url`, asking the user if the system wants to.
bool InternetGoOnline(const QString& url, quintptr ventana, quint32 reservado);
// Closes the connection that this program had the system open.
bool InternetAutodialHangup(quint32 reservado);
// Fetches `direccion` into the local file `ruta`; 0 on success, as the Windows call.
qint32 URLDownloadToFileA(void* llamador, const QString& direccion, const QString& ruta, quint32 reservado,
                          void* avisos);
