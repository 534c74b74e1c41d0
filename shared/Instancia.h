#pragma once
// The single-instance guard of the screen saver and the downloader.

// Looks for another running copy whose title equals this program's title. When there is none it
// returns, leaving this copy titled "unwanted instance"; otherwise it brings that copy to the front
// and ends this program at once.
void Evitar_Otra_Instancia();
