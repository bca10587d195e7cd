// The three built-in message tables, indexed by result code. The texts are shown
// as they stand: users and the event log key on them, spelling included.

#include "interpreter/error_messages.h"

namespace sparvel::interp {

// Entry n holds the text for result code n, as the trailing index comments mark, so the order is
// the code numbering. Putting a line in or taking one out shifts every later text onto the wrong
// code. Entries 0 to 3 all read as no error, so any of those codes shows the same message. A new
// code needs its text added at the same index here and in the Italian and German tables below,
// which also run to index 222.
const Trs274_err_array _rs274ngc_errors = {
    "No error",                                               // 0
    "No error",                                               // 1
    "No error",                                               // 2
    "No error",                                               // 3
    "A file is already open",                                 // 4
    "All axes missing with g92",                              // 5
    "All axes missing with motion code",                      // 6
    "Arc radius too small to reach end point",                // 7
    "Argument to acos out of range",                          // 8
    "Argument to asin out of range",                          // 9
    "Attempt to divide by zero",                              // 10
    "Attempt to raise negative to non integer power",         // 11
    "Bad character used",                                     // 12
    "Bad format unsigned integer",                            // 13
    "Bad number format",                                      // 14
    "Bug bad g code modal group 0",                           // 15
    "Bug code not g0 or g1",                                  // 16
    "Bug code not g17 g18 or g19",                            // 17
    "Bug code not g20 or g21",                                // 18
    "Bug code not g28 or g30",                                // 19
    "Bug code not g2 or g3",                                  // 20
    "Bug code not g40 g41 or g42",                            // 21
    "Bug code not g43 or g49",                                // 22
    "Bug code not g4 g10 g28 g30 g53 or g92 series",          // 23
    "Bug code not g61 g61 1 or g64",                          // 24
    "Bug code not g90 or g91",                                // 25
    "Bug code not g93 or g94",                                // 26
    "Bug code not g98 or g99",                                // 27
    "Bug code not in g92 series",                             // 28
    "Bug code not in range g54 to g593",                      // 29
    "Bug code not m0 m1 m2 m30 m60",                          // 30
    "Bug distance mode not g90 or g91",                       // 31
    "Bug function should not have been called",               // 32
    "Bug in tool radius comp",                                // 33
    "Bug plane not xy yz or xz",                              // 34
    "Bug side not right or left",                             // 35
    "Bug unknown motion code",                                // 36
    "Bug unknown operation",                                  // 37
    "Cannot change axis offsets with cutter radius comp",     // 38
    "Cannot change units with cutter radius comp",            // 39
    "Cannot create backup file",                              // 40
    "Cannot do g1 with zero feed rate",                       // 41
    "Cannot do zero repeats of cycle",                        // 42
    "Cannot make arc with zero feed rate",                    // 43
    "Cannot move rotary axes during probing",                 // 44
    "Cannot open backup file",                                // 45
    "Cannot open variable file",                              // 46
    "Cannot probe in inverse time feed mode",                 // 47
    "Cannot probe with cutter radius comp on",                // 48
    "Cannot probe with zero feed rate",                       // 49
    "Cannot put a b in canned cycle",                         // 50
    "Cannot put a c in canned cycle",                         // 51
    "Cannot put an a in canned cycle",                        // 52
    "Cannot turn cutter radius comp on out of xy plane",      // 53
    "Cannot turn cutter radius comp on when on",              // 54
    "Cannot use a word",                                      // 55
    "Cannot use axis values with g80",                        // 56
    "Cannot use axis values without a g code that uses them", // 57
    "Cannot use b word",                                      // 58
    "Cannot use c word",                                      // 59
    "Cannot use g28 or g30 with cutter radius comp",          // 60
    "Cannot use g53 incremental",                             // 61
    "Cannot use g53 with cutter radius comp",                 // 62
    "Cannot use two g codes that both use axis values",       // 63
    "Cannot use xz plane with cutter radius comp",            // 64
    "Cannot use yz plane with cutter radius comp",            // 65
    "Command too long",                                       // 66
    "Concave corner with cutter radius comp",                 // 67
    "Coordinate system index parameter 5220 out of range",    // 68
    "Current point same as end point of arc",                 // 69
    "Cutter gouging with cutter radius comp",                 // 70
    "D word with no g41 or g42",                              // 71
    "Dwell time missing with g4",                             // 72
    "Dwell time p word missing with g82",                     // 73
    "Dwell time p word missing with g86",                     // 74
    "Dwell time p word missing with g88",                     // 75
    "Dwell time p word missing with g89",                     // 76
    "Equal sign missing in parameter setting",                // 77
    "F word missing with inverse time arc move",              // 78
    "F word missing with inverse time g1 move",               // 79
    "File ended with no percent sign",                        // 80
    "File ended with no percent sign or program end",         // 81
    "File name too long",                                     // 82
    "File not open",                                          // 83
    "G code out of range",                                    // 84
    "H word with no g43",                                     // 85
    "I word given for arc in yz plane",                       // 86
    "I word missing with g87",                                // 87
    "I word with no g2 or g3 or g87 to use it",               // 88
    "J word given for arc in xz plane",                       // 89
    "J word missing with g87",                                // 90
    "J word with no g2 or g3 or g87 to use it",               // 91
    "K word given for arc in xy plane",                       // 92
    "K word missing with g87",                                // 93
    "K word with no g2 or g3 or g87 to use it",               // 94
    "L word with no canned cycle or g10",                     // 95
    "Left bracket missing after slash with atan",             // 96
    "Left bracket missing after unary operation name",        // 97
    "Line number greater than 99999",                         // 98
    "Line with g10 does not have l2",                         // 99
    "M code greater than 199",                                // 100
    "Mixed radius ijk format for arc",                        // 101
    "Multiple a words on one line",                           // 102
    "Multiple b words on one line",                           // 103
    "Multiple c words on one line",                           // 104
    "Multiple d words on one line",                           // 105
    "Multiple f words on one line",                           // 106
    "Multiple h words on one line",                           // 107
    "Multiple i words on one line",                           // 108
    "Multiple j words on one line",                           // 109
    "Multiple k words on one line",                           // 110
    "Multiple l words on one line",                           // 111
    "Multiple p words on one line",                           // 112
    "Multiple q words on one line",                           // 113
    "Multiple r words on one line",                           // 114
    "Multiple s words on one line",                           // 115
    "Multiple t words on one line",                           // 116
    "Multiple x words on one line",                           // 117
    "Multiple y words on one line",                           // 118
    "Multiple z words on one line",                           // 119
    "Must use g0 or g1 with g53",                             // 120
    "Negative argument to sqrt",                              // 121
    "Negative d word tool radius index used",                 // 122
    "Negative f word used",                                   // 123
    "Negative g code used",                                   // 124
    "Negative h word tool length offset index used",          // 125
    "Negative l word used",                                   // 126
    "Negative m code used",                                   // 127
    "Negative or zero q value used",                          // 128
    "Negative p word used",                                   // 129
    "Negative spindle speed used",                            // 130
    "Negative tool id used",                                  // 131
    "Nested comment found",                                   // 132
    "No characters found in reading real value",              // 133
    "No digits found where real number should be",            // 134
    "Non integer value for integer",                          // 135
    "Null missing after newline",                             // 136
    "Offset index missing",                                   // 137
    "P value not an integer with g10 l2",                     // 138
    "P value out of range with g10 l2",                       // 139
    "P word with no g4 g10 g82 g86 g88 g89",                  // 140
    "Parameter file out of order",                            // 141
    "Parameter number out of range",                          // 142
    "Q word missing with g83",                                // 143
    "Q word with no g83",                                     // 144
    "Queue is not empty after probing",                       // 145
    "R clearance plane unspecified in cycle",                 // 146
    "R i j k words all missing for arc",                      // 147
    "R less than x in cycle in yz plane",                     // 148
    "R less than y in cycle in xz plane",                     // 149
    "R less than z in cycle in xy plane",                     // 150
    "R word with no g code that uses it",                     // 151
    "Radius to end of arc differs from radius to start",      // 152
    "Radius too small to reach end point",                    // 153
    "Required parameter missing",                             // 154
    "Selected tool slot number too large",                    // 155
    "Slash missing after first atan argument",                // 156
    "Spindle not turning clockwise in g84",                   // 157
    "Spindle not turning in g86",                             // 158
    "Spindle not turning in g87",                             // 159
    "Spindle not turning in g88",                             // 160
    "Sscanf failed",                                          // 161
    "Start point too close to probe point",                   // 162
    "Too many m codes on line",                               // 163
    "Tool length offset index too big",                       // 164
    "Tool max too large",                                     // 165
    "Tool radius index too big",                              // 166
    "Tool radius not less than arc radius with comp",         // 167
    "Two g codes used from same modal group",                 // 168
    "Two m codes used from same modal group",                 // 169
    "Unable to open file",                                    // 170
    "Unclosed comment found",                                 // 171
    "Unclosed expression",                                    // 172
    "Unknown g code used",                                    // 173
    "Unknown m code used",                                    // 174
    "Unknown operation",                                      // 175
    "Unknown operation name starting with a",                 // 176
    "Unknown operation name starting with m",                 // 177
    "Unknown operation name starting with o",                 // 178
    "Unknown operation name starting with x",                 // 179
    "Unknown word starting with a",                           // 180
    "Unknown word starting with c",                           // 181
    "Unknown word starting with e",                           // 182
    "Unknown word starting with f",                           // 183
    "Unknown word starting with l",                           // 184
    "Unknown word starting with r",                           // 185
    "Unknown word starting with s",                           // 186
    "Unknown word starting with t",                           // 187
    "Unknown word where unary operation could be",            // 188
    "X and y words missing for arc in xy plane",              // 189
    "X and z words missing for arc in xz plane",              // 190
    "X value unspecified in yz plane canned cycle",           // 191
    "X y and z words all missing with g38 2",                 // 192
    "Y and z words missing for arc in yz plane",              // 193
    "Y value unspecified in xz plane canned cycle",           // 194
    "Z value unspecified in xy plane canned cycle",           // 195
    "Zero or negative argument to ln",                        // 196
    "Zero radius arc",                                        // 197
    "Misplaced sub return",                                   // 198
    "Cannot do Cycle with zero feed rate",                    // 199
    "Missing K word with G43.1",                              // 200
    "Invalid P number with M66",                              // 201
    "Invalid L number with M66",                              // 202
    "Missing P number with M66",                              // 203
    "Missing L number with M66",                              // 204
    "Parameter is not defined",                               // 205
    "Parameter value out of range",                           // 206
    "Only G21 (mm) is supported actually.",                   // 207
    "Cannot use G38.2 for SD files",                          // 208
    "Missing sub return",                                     // 209
    "Sub not defined",                                        // 210
    "Missing P Parameter",                                    // 211
    "Missing L Parameter",                                    // 212
    "Recursive Sub Call",                                     // 213
    "Invalid L value",                                        // 214
    "Macro not allowed here",                                 // 215
    "The End",                                                // 216
    "Home search speed is zero",                              // 217
    "No valid tool measurement for M89",                      // 218
    "Move beyond the machine's step range",                   // 219
    "Sub calls nested too deep",                              // 220
    "Toolpath too large: memory limit of the preview reached", // 221
    "Compile stopped by the operator",                        // 222
};

// Indexed entry for entry like the English table above. A code added there must get its line at
// the same index here, or every lookup past that point fetches the text of a neighbouring code.
// The wording can be changed here without touching the other languages, but each index must keep
// meaning the same error in all three tables.
const Trs274_err_array _rs274ngc_errorsIT = {
    "Nessun errore",                                                                   // 0
    "Nessun errore",                                                                   // 1
    "Nessun errore",                                                                   // 2
    "Nessun errore",                                                                   // 3
    "Un file è già aperto",                                                            // 4
    "Tutti gli assi mancanti con g92",                                                 // 5
    "Tutti gli assi mancanti con il codice di movimento",                              // 6
    "Raggio dell'arco troppo piccolo per raggiungere il punto finale",                 // 7
    "Argomento di acos fuori dai limiti",                                              // 8
    "Argomento di asin fuori dai limiti",                                              // 9
    "Tentativo di divisione per zero",                                                 // 10
    "Tentativo di elevare un numero negativo a una potenza non intera",                // 11
    "Carattere non valido",                                                            // 12
    "Formato di intero senza segno errato",                                            // 13
    "Formato del numero errato",                                                       // 14
    "Errore interno: codice g errato nel gruppo modale 0",                             // 15
    "Errore interno: codice diverso da g0 o g1",                                       // 16
    "Errore interno: codice diverso da g17, g18 o g19",                                // 17
    "Errore interno: codice diverso da g20 o g21",                                     // 18
    "Errore interno: codice diverso da g28 o g30",                                     // 19
    "Errore interno: codice diverso da g2 o g3",                                       // 20
    "Errore interno: codice diverso da g40, g41 o g42",                                // 21
    "Errore interno: codice diverso da g43 o g49",                                     // 22
    "Errore interno: codice diverso da g4, g10, g28, g30, g53 o serie g92",            // 23
    "Errore interno: codice diverso da g61, g61.1 o g64",                              // 24
    "Errore interno: codice diverso da g90 o g91",                                     // 25
    "Errore interno: codice diverso da g93 o g94",                                     // 26
    "Errore interno: codice diverso da g98 o g99",                                     // 27
    "Errore interno: codice non della serie g92",                                      // 28
    "Errore interno: codice non compreso tra g54 e g59.3",                             // 29
    "Errore interno: codice diverso da m0, m1, m2, m30, m60",                          // 30
    "Errore interno: modo distanze diverso da g90 o g91",                              // 31
    "Errore interno: funzione chiamata impropriamente",                                // 32
    "Errore interno nella compensazione del raggio utensile",                          // 33
    "Errore interno: piano diverso da xy, yz o xz",                                    // 34
    "Errore interno: lato diverso da destro o sinistro",                               // 35
    "Errore interno: codice di movimento sconosciuto",                                 // 36
    "Errore interno: operazione sconosciuta",                                          // 37
    "Impossibile modificare gli offset degli assi con la compensazione raggio attiva", // 38
    "Impossibile cambiare unità con la compensazione raggio attiva",                   // 39
    "Impossibile creare il file di backup",                                            // 40
    "Impossibile eseguire g1 con avanzamento zero",                                    // 41
    "Impossibile eseguire un ciclo con zero ripetizioni",                              // 42
    "Impossibile eseguire un arco con avanzamento zero",                               // 43
    "Impossibile muovere gli assi rotativi durante la tastatura",                      // 44
    "Impossibile aprire il file di backup",                                            // 45
    "Impossibile aprire il file delle variabili",                                      // 46
    "Impossibile tastare in modalità avanzamento a tempo inverso",                     // 47
    "Impossibile tastare con la compensazione raggio attiva",                          // 48
    "Impossibile tastare con avanzamento zero",                                        // 49
    "Impossibile usare b in un ciclo fisso",                                           // 50
    "Impossibile usare c in un ciclo fisso",                                           // 51
    "Impossibile usare a in un ciclo fisso",                                           // 52
    "Impossibile attivare la compensazione raggio fuori dal piano xy",                 // 53
    "Impossibile attivare la compensazione raggio quando è già attiva",                // 54
    "Impossibile usare la parola a",                                                   // 55
    "Impossibile usare valori degli assi con g80",                                     // 56
    "Impossibile usare valori degli assi senza un codice g che li utilizzi",           // 57
    "Impossibile usare la parola b",                                                   // 58
    "Impossibile usare la parola c",                                                   // 59
    "Impossibile usare g28 o g30 con la compensazione raggio attiva",                  // 60
    "Impossibile usare g53 in modalità incrementale",                                  // 61
    "Impossibile usare g53 con la compensazione raggio attiva",                        // 62
    "Impossibile usare due codici g che utilizzano entrambi valori degli assi",        // 63
    "Impossibile usare il piano xz con la compensazione raggio attiva",                // 64
    "Impossibile usare il piano yz con la compensazione raggio attiva",                // 65
    "Comando troppo lungo",                                                            // 66
    "Angolo concavo con la compensazione raggio attiva",                               // 67
    "Indice del sistema di coordinate nel parametro 5220 fuori dai limiti",            // 68
    "Punto attuale coincidente con il punto finale dell'arco",                         // 69
    "Collisione dell'utensile con la compensazione raggio attiva",                     // 70
    "Parola d senza g41 o g42",                                                        // 71
    "Tempo di sosta mancante con g4",                                                  // 72
    "Parola p del tempo di sosta mancante con g82",                                    // 73
    "Parola p del tempo di sosta mancante con g86",                                    // 74
    "Parola p del tempo di sosta mancante con g88",                                    // 75
    "Parola p del tempo di sosta mancante con g89",                                    // 76
    "Segno di uguale mancante nell'assegnazione del parametro",                        // 77
    "Parola f mancante per un arco con avanzamento a tempo inverso",                   // 78
    "Parola f mancante per g1 con avanzamento a tempo inverso",                        // 79
    "File terminato senza segno di percentuale",                                       // 80
    "File terminato senza segno di percentuale o fine programma",                      // 81
    "Nome del file troppo lungo",                                                      // 82
    "File non aperto",                                                                 // 83
    "Codice g fuori dai limiti",                                                       // 84
    "Parola h senza g43",                                                              // 85
    "Parola i indicata per un arco nel piano yz",                                      // 86
    "Parola i mancante con g87",                                                       // 87
    "Parola i senza g2, g3 o g87 che la utilizzino",                                   // 88
    "Parola j indicata per un arco nel piano xz",                                      // 89
    "Parola j mancante con g87",                                                       // 90
    "Parola j senza g2, g3 o g87 che la utilizzino",                                   // 91
    "Parola k indicata per un arco nel piano xy",                                      // 92
    "Parola k mancante con g87",                                                       // 93
    "Parola k senza g2,g3,g87 o g43.1 che la utilizzino",                              // 94
    "Parola l senza ciclo fisso o g10",                                                // 95
    "Parentesi quadra aperta mancante dopo la barra in atan",                          // 96
    "Parentesi quadra aperta mancante dopo il nome della funzione",                    // 97
    "Numero di riga maggiore di 99999",                                                // 98
    "Riga con g10 senza l2",                                                           // 99
    "Codice m maggiore di 199",                                                        // 100
    "Formato raggio e formato ijk misti per l'arco",                                   // 101
    "Più parole a nella stessa riga",                                                  // 102
    "Più parole b nella stessa riga",                                                  // 103
    "Più parole c nella stessa riga",                                                  // 104
    "Più parole d nella stessa riga",                                                  // 105
    "Più parole f nella stessa riga",                                                  // 106
    "Più parole h nella stessa riga",                                                  // 107
    "Più parole i nella stessa riga",                                                  // 108
    "Più parole j nella stessa riga",                                                  // 109
    "Più parole k nella stessa riga",                                                  // 110
    "Più parole l nella stessa riga",                                                  // 111
    "Più parole p nella stessa riga",                                                  // 112
    "Più parole q nella stessa riga",                                                  // 113
    "Più parole r nella stessa riga",                                                  // 114
    "Più parole s nella stessa riga",                                                  // 115
    "Più parole t nella stessa riga",                                                  // 116
    "Più parole x nella stessa riga",                                                  // 117
    "Più parole y nella stessa riga",                                                  // 118
    "Più parole z nella stessa riga",                                                  // 119
    "Manca G0 o G1 o G38.2 con G53",                                                   // 120
    "Argomento negativo di sqrt",                                                      // 121
    "Indice negativo del raggio utensile nella parola d",                              // 122
    "Parola f negativa",                                                               // 123
    "Codice g negativo",                                                               // 124
    "Indice negativo del correttore di lunghezza utensile nella parola h",             // 125
    "Parola l negativa",                                                               // 126
    "Codice m negativo",                                                               // 127
    "Valore q negativo o nullo",                                                       // 128
    "Parola p negativa",                                                               // 129
    "Velocità mandrino negativa",                                                      // 130
    "Numero utensile negativo",                                                        // 131
    "Commento annidato",                                                               // 132
    "Nessun carattere trovato leggendo un valore reale",                               // 133
    "Nessuna cifra dove era atteso un numero reale",                                   // 134
    "Valore non intero per un intero",                                                 // 135
    "Carattere nullo mancante dopo il fine riga",                                      // 136
    "Indice di offset mancante",                                                       // 137
    "Valore p non intero con g10 l2",                                                  // 138
    "Valore p fuori dai limiti con g10 l2",                                            // 139
    "Parola p senza g4, g10, g82, g86, g88 o g89",                                     // 140
    "File dei parametri non in ordine",                                                // 141
    "Numero di parametro fuori dai limiti",                                            // 142
    "Parola q mancante con g83",                                                       // 143
    "Parola q senza g83",                                                              // 144
    "Coda non vuota dopo la tastatura",                                                // 145
    "Piano di ritorno r non indicato nel ciclo",                                       // 146
    "Parole r, i, j e k tutte mancanti per l'arco",                                    // 147
    "R minore di x nel ciclo nel piano yz",                                            // 148
    "R minore di y nel ciclo nel piano xz",                                            // 149
    "R minore di z nel ciclo nel piano xy",                                            // 150
    "Parola r senza un codice g che la utilizzi",                                      // 151
    "Il raggio al punto finale dell'arco differisce dal raggio al punto iniziale",     // 152
    "Raggio troppo piccolo per raggiungere il punto finale",                           // 153
    "Parametro obbligatorio mancante",                                                 // 154
    "Numero di posto utensile selezionato troppo grande",                              // 155
    "Barra mancante dopo il primo argomento di atan",                                  // 156
    "Mandrino non in rotazione oraria in g84",                                         // 157
    "Mandrino non in rotazione in g86",                                                // 158
    "Mandrino non in rotazione in g87",                                                // 159
    "Mandrino non in rotazione in g88",                                                // 160
    "Conversione sscanf non riuscita",                                                 // 161
    "Punto iniziale troppo vicino al punto di tastatura",                              // 162
    "Troppi codici m nella riga",                                                      // 163
    "Indice del correttore di lunghezza utensile troppo grande",                       // 164
    "Numero massimo di utensili troppo grande",                                        // 165
    "Indice del raggio utensile troppo grande",                                        // 166
    "Raggio utensile non minore del raggio dell'arco con la compensazione",            // 167
    "Due codici g dello stesso gruppo modale",                                         // 168
    "Due codici m dello stesso gruppo modale",                                         // 169
    "Impossibile aprire il file",                                                      // 170
    "Commento non chiuso",                                                             // 171
    "Espressione non chiusa",                                                          // 172
    "Codice g sconosciuto",                                                            // 173
    "Codice m sconosciuto",                                                            // 174
    "Operazione sconosciuta",                                                          // 175
    "Nome di operazione sconosciuto che inizia con a",                                 // 176
    "Nome di operazione sconosciuto che inizia con m",                                 // 177
    "Nome di operazione sconosciuto che inizia con o",                                 // 178
    "Nome di operazione sconosciuto che inizia con x",                                 // 179
    "Parola sconosciuta che inizia con a",                                             // 180
    "Parola sconosciuta che inizia con c",                                             // 181
    "Parola sconosciuta che inizia con e",                                             // 182
    "Parola sconosciuta che inizia con f",                                             // 183
    "Parola sconosciuta che inizia con l",                                             // 184
    "Parola sconosciuta che inizia con r",                                             // 185
    "Parola sconosciuta che inizia con s",                                             // 186
    "Parola sconosciuta che inizia con t",                                             // 187
    "Parola sconosciuta dove potrebbe esserci una funzione",                           // 188
    "Parole x e y mancanti per l'arco nel piano xy",                                   // 189
    "Parole x e z mancanti per l'arco nel piano xz",                                   // 190
    "Valore x non indicato nel ciclo fisso nel piano yz",                              // 191
    "Parole x, y e z tutte mancanti con g38.2",                                        // 192
    "Parole y e z mancanti per l'arco nel piano yz",                                   // 193
    "Valore y non indicato nel ciclo fisso nel piano xz",                              // 194
    "Valore z non indicato nel ciclo fisso nel piano xy",                              // 195
    "Argomento di ln nullo o negativo",                                                // 196
    "Arco di raggio zero",                                                             // 197
    "Ritorno subroutine fuori posto",                                                  // 198
    "Impossibile fare un Ciclo con avanzamento a zero",                                // 199
    "Parola K mancante con comando G43.1",                                             // 200
    "Numero P non valido con M66",                                                     // 201
    "Numero L non valido con M66",                                                     // 202
    "Numero P mancante con M66",                                                       // 203
    "Numero L mancante con M66",                                                       // 204
    "Il parametro non è definito",                                                     // 205
    "Valore del parametro fuori limiti",                                               // 206
    "Solo G21 (mm) è ammesso attualmente.",                                            // 207
    "Impossibile usare G38.2 per i file SD",                                           // 208
    "Ritorno subroutine mancante",                                                     // 209
    "Sub non definita",                                                                // 210
    "Parametro P mancante",                                                            // 211
    "Parametro L mancante",                                                            // 212
    "Chiamata di subroutine ricorsiva",                                                // 213
    "Valore L non valido",                                                             // 214
    "Macro non valida in macro",                                                       // 215
    "The End",                                                                         // 216
    "Velocità di ricerca home nulla",                                                  // 217
    "Nessuna misura utensile valida per M89",                                          // 218
    "Movimento oltre il campo di passi della macchina",                                // 219
    "Chiamate di subroutine annidate troppo in profondità",                            // 220
    "Percorso utensile troppo grande: raggiunto il limite di memoria dell'anteprima",  // 221
    "Compilazione interrotta dall'operatore",                                          // 222
};

// Indexed entry for entry like the English and Italian tables, with the same count of lines up to
// index 222. Several entries from 207 to 216 hold the English text unchanged, so for those codes
// the German output matches the English table. Spaces at the start, inside or at the end of these
// strings are part of the texts and are shown as written.
const Trs274_err_array _rs274ngc_errorsDE = {
    "Fehlerfrei ",                                                                        // 0
    "Fehlerfrei  ",                                                                       // 1
    "Fehlerfrei ",                                                                        // 2
    "Fehlerfrei ",                                                                        // 3
    "Eine Datei ist bereits geöffnet",                                                    // 4
    "Alle Achsen fehlen bei g92",                                                         // 5
    "Alle Achsen fehlen beim Bewegungscode",                                              // 6
    "Bogenradius zu klein, um den Endpunkt zu erreichen",                                 // 7
    "Argument von acos außerhalb des gültigen Bereichs",                                  // 8
    "Argument von asin außerhalb des gültigen Bereichs",                                  // 9
    "Versuch einer Division durch null",                                                  // 10
    "Versuch, eine negative Zahl mit einem nicht ganzzahligen Exponenten zu potenzieren", // 11
    "Ungültiges Zeichen",                                                                 // 12
    "Falsches Format einer vorzeichenlosen Ganzzahl",                                     // 13
    "Falsches Zahlenformat",                                                              // 14
    "Interner Fehler: falscher g-Code in der modalen Gruppe 0",                           // 15
    "Interner Fehler: Code ist nicht g0 oder g1",                                         // 16
    "Interner Fehler: Code ist nicht g17, g18 oder g19",                                  // 17
    "Interner Fehler: Code ist nicht g20 oder g21",                                       // 18
    "Interner Fehler: Code ist nicht g28 oder g30",                                       // 19
    "Interner Fehler: Code ist nicht g2 oder g3",                                         // 20
    "Interner Fehler: Code ist nicht g40, g41 oder g42",                                  // 21
    "Interner Fehler: Code ist nicht g43 oder g49",                                       // 22
    "Interner Fehler: Code ist nicht g4, g10, g28, g30, g53 oder aus der g92-Reihe",      // 23
    "Interner Fehler: Code ist nicht g61, g61.1 oder g64",                                // 24
    "Interner Fehler: Code ist nicht g90 oder g91",                                       // 25
    "Interner Fehler: Code ist nicht g93 oder g94",                                       // 26
    "Interner Fehler: Code ist nicht g98 oder g99",                                       // 27
    "Interner Fehler: Code ist nicht aus der g92-Reihe",                                  // 28
    "Interner Fehler: Code liegt nicht zwischen g54 und g59.3",                           // 29
    "Interner Fehler: Code ist nicht m0, m1, m2, m30 oder m60",                           // 30
    "Interner Fehler: Maßmodus ist nicht g90 oder g91",                                   // 31
    "Interner Fehler: Funktion hätte nicht aufgerufen werden dürfen",                     // 32
    "Interner Fehler in der Werkzeugradiuskorrektur",                                     // 33
    "Interner Fehler: Ebene ist nicht xy, yz oder xz",                                    // 34
    "Interner Fehler: Seite ist nicht rechts oder links",                                 // 35
    "Interner Fehler: unbekannter Bewegungscode",                                         // 36
    "Interner Fehler: unbekannte Operation",                                              // 37
    "Achsverschiebungen können bei aktiver Radiuskorrektur nicht geändert werden",        // 38
    "Einheiten können bei aktiver Radiuskorrektur nicht geändert werden",                 // 39
    "Sicherungsdatei kann nicht erstellt werden",                                         // 40
    "g1 mit Vorschub null nicht möglich",                                                 // 41
    "Zyklus mit null Wiederholungen nicht möglich",                                       // 42
    "Bogen mit Vorschub null nicht möglich",                                              // 43
    "Drehachsen können beim Antasten nicht bewegt werden",                                // 44
    "Sicherungsdatei kann nicht geöffnet werden",                                         // 45
    "Variablendatei kann nicht geöffnet werden",                                          // 46
    "Antasten im Vorschubmodus mit inverser Zeit nicht möglich",                          // 47
    "Antasten bei aktiver Radiuskorrektur nicht möglich",                                 // 48
    "Antasten mit Vorschub null nicht möglich",                                           // 49
    "b ist in einem Bohrzyklus nicht erlaubt",                                            // 50
    "c ist in einem Bohrzyklus nicht erlaubt",                                            // 51
    "a ist in einem Bohrzyklus nicht erlaubt",                                            // 52
    "Radiuskorrektur kann außerhalb der xy-Ebene nicht eingeschaltet werden",             // 53
    "Radiuskorrektur kann nicht eingeschaltet werden, wenn sie bereits aktiv ist",        // 54
    "Wort a kann nicht verwendet werden",                                                 // 55
    "Achswerte können mit g80 nicht verwendet werden",                                    // 56
    "Achswerte können ohne einen g-Code, der sie verwendet, nicht verwendet werden",      // 57
    "Wort b kann nicht verwendet werden",                                                 // 58
    "Wort c kann nicht verwendet werden",                                                 // 59
    "g28 oder g30 kann bei aktiver Radiuskorrektur nicht verwendet werden",               // 60
    "g53 kann nicht im Kettenmaß verwendet werden",                                       // 61
    "g53 kann bei aktiver Radiuskorrektur nicht verwendet werden",                        // 62
    "Zwei g-Codes, die beide Achswerte verwenden, sind nicht erlaubt",                    // 63
    "xz-Ebene kann bei aktiver Radiuskorrektur nicht verwendet werden",                   // 64
    "yz-Ebene kann bei aktiver Radiuskorrektur nicht verwendet werden",                   // 65
    "Befehl zu lang",                                                                     // 66
    "Innenecke bei aktiver Radiuskorrektur",                                              // 67
    "Index des Koordinatensystems in Parameter 5220 außerhalb des gültigen Bereichs",     // 68
    "Aktueller Punkt gleich Endpunkt des Bogens",                                         // 69
    "Werkzeugkollision bei aktiver Radiuskorrektur",                                      // 70
    "Wort d ohne g41 oder g42",                                                           // 71
    "Verweilzeit fehlt bei g4",                                                           // 72
    "Verweilzeit (Wort p) fehlt bei g82",                                                 // 73
    "Verweilzeit (Wort p) fehlt bei g86",                                                 // 74
    "Verweilzeit (Wort p) fehlt bei g88",                                                 // 75
    "Verweilzeit (Wort p) fehlt bei g89",                                                 // 76
    "Gleichheitszeichen fehlt bei der Parameterzuweisung",                                // 77
    "Wort f fehlt bei Bogenbewegung mit inverser Zeit",                                   // 78
    "Wort f fehlt bei g1-Bewegung mit inverser Zeit",                                     // 79
    "Datei endet ohne Prozentzeichen",                                                    // 80
    "Datei endet ohne Prozentzeichen oder Programmende",                                  // 81
    "Dateiname zu lang",                                                                  // 82
    "Datei nicht geöffnet",                                                               // 83
    "g-Code außerhalb des gültigen Bereichs",                                             // 84
    "Wort h ohne g43",                                                                    // 85
    "Wort i für einen Bogen in der yz-Ebene angegeben",                                   // 86
    "Wort i fehlt bei g87",                                                               // 87
    "Wort i ohne g2, g3 oder g87, die es verwenden",                                      // 88
    "Wort j für einen Bogen in der xz-Ebene angegeben",                                   // 89
    "Wort j fehlt bei g87",                                                               // 90
    "Wort j ohne g2, g3 oder g87, die es verwenden",                                      // 91
    "Wort k für einen Bogen in der xy-Ebene angegeben",                                   // 92
    "Wort k fehlt bei g87",                                                               // 93
    "Wort k ohne g2 oder g3 oder g87 oder g43.1 die es gebrauchen  ",                     // 94
    "Wort l ohne Bohrzyklus oder g10",                                                    // 95
    "Öffnende eckige Klammer fehlt nach dem Schrägstrich bei atan",                       // 96
    "Öffnende eckige Klammer fehlt nach dem Funktionsnamen",                              // 97
    "Satznummer größer als 99999",                                                        // 98
    "Zeile mit g10 hat kein l2",                                                          // 99
    "m Code grösser 99 ",                                                                 // 100
    "Radius- und ijk-Format beim Bogen gemischt",                                         // 101
    "Mehrere Wörter a in einer Zeile",                                                    // 102
    "Mehrere Wörter b in einer Zeile",                                                    // 103
    "Mehrere Wörter c in einer Zeile",                                                    // 104
    "Mehrere Wörter d in einer Zeile",                                                    // 105
    "Mehrere Wörter f in einer Zeile",                                                    // 106
    "Mehrere Wörter h in einer Zeile",                                                    // 107
    "Mehrere Wörter i in einer Zeile",                                                    // 108
    "Mehrere Wörter j in einer Zeile",                                                    // 109
    "Mehrere Wörter k in einer Zeile",                                                    // 110
    "Mehrere Wörter l in einer Zeile",                                                    // 111
    "Mehrere Wörter p in einer Zeile",                                                    // 112
    "Mehrere Wörter q in einer Zeile",                                                    // 113
    "Mehrere Wörter r in einer Zeile",                                                    // 114
    "Mehrere Wörter s in einer Zeile",                                                    // 115
    "Mehrere Wörter t in einer Zeile",                                                    // 116
    "Mehrere Wörter x in einer Zeile",                                                    // 117
    "Mehrere Wörter y in einer Zeile",                                                    // 118
    "Mehrere Wörter z in einer Zeile",                                                    // 119
    "Fehlt G0 oder G1oderG38.2 mit G53 ",                                                 // 120
    "Negatives Argument von sqrt",                                                        // 121
    "Negativer Werkzeugradius-Index im Wort d",                                           // 122
    "Negatives Wort f",                                                                   // 123
    "Negativer g-Code",                                                                   // 124
    "Negativer Werkzeuglängenkorrektur-Index im Wort h",                                  // 125
    "Negatives Wort l",                                                                   // 126
    "Negativer m-Code",                                                                   // 127
    "Negativer Wert oder Nullwert für q",                                                 // 128
    "Negatives Wort p",                                                                   // 129
    "Negative Spindeldrehzahl",                                                           // 130
    "Negative Werkzeugnummer",                                                            // 131
    "Verschachtelter Kommentar",                                                          // 132
    "Beim Lesen eines reellen Wertes keine Zeichen gefunden",                             // 133
    "Keine Ziffern, wo eine reelle Zahl stehen sollte",                                   // 134
    "Nicht ganzzahliger Wert für eine Ganzzahl",                                          // 135
    "Nullzeichen fehlt nach dem Zeilenende",                                              // 136
    "Index der Verschiebung fehlt",                                                       // 137
    "p-Wert bei g10 l2 nicht ganzzahlig",                                                 // 138
    "p-Wert bei g10 l2 außerhalb des gültigen Bereichs",                                  // 139
    "Wort p ohne g4, g10, g82, g86, g88 oder g89",                                        // 140
    "Parameterdatei nicht in aufsteigender Reihenfolge",                                  // 141
    "Parameternummer außerhalb des gültigen Bereichs",                                    // 142
    "Wort q fehlt bei g83",                                                               // 143
    "Wort q ohne g83",                                                                    // 144
    "Warteschlange nach dem Antasten nicht leer",                                         // 145
    "Rückzugsebene r im Zyklus nicht angegeben",                                          // 146
    "Wörter r, i, j und k fehlen alle für den Bogen",                                     // 147
    "R kleiner als x im Zyklus in der yz-Ebene",                                          // 148
    "R kleiner als y im Zyklus in der xz-Ebene",                                          // 149
    "R kleiner als z im Zyklus in der xy-Ebene",                                          // 150
    "Wort r ohne einen g-Code, der es verwendet",                                         // 151
    "Radius am Bogenende weicht vom Radius am Bogenanfang ab",                            // 152
    "Radius zu klein, um den Endpunkt zu erreichen",                                      // 153
    "Erforderlicher Parameter fehlt",                                                     // 154
    "Gewählte Werkzeugplatznummer zu groß",                                               // 155
    "Schrägstrich fehlt nach dem ersten Argument von atan",                               // 156
    "Spindel dreht bei g84 nicht im Uhrzeigersinn",                                       // 157
    "Spindel dreht bei g86 nicht",                                                        // 158
    "Spindel dreht bei g87 nicht",                                                        // 159
    "Spindel dreht bei g88 nicht",                                                        // 160
    "Umwandlung mit sscanf fehlgeschlagen",                                               // 161
    "Startpunkt zu nah am Antastpunkt",                                                   // 162
    "Zu viele m-Codes in der Zeile",                                                      // 163
    "Werkzeuglängenkorrektur-Index zu groß",                                              // 164
    "Höchste Werkzeugnummer zu groß",                                                     // 165
    "Werkzeugradius-Index zu groß",                                                       // 166
    "Werkzeugradius bei Radiuskorrektur nicht kleiner als der Bogenradius",               // 167
    "Zwei g-Codes aus derselben modalen Gruppe",                                          // 168
    "Zwei m-Codes aus derselben modalen Gruppe",                                          // 169
    "Datei kann nicht geöffnet werden",                                                   // 170
    "Nicht geschlossener Kommentar",                                                      // 171
    "Nicht geschlossener Ausdruck",                                                       // 172
    "Unbekannter g-Code",                                                                 // 173
    "Unbekannter m-Code",                                                                 // 174
    "Unbekannte Operation",                                                               // 175
    "Unbekannter Operationsname, der mit a beginnt",                                      // 176
    "Unbekannter Operationsname, der mit m beginnt",                                      // 177
    "Unbekannter Operationsname, der mit o beginnt",                                      // 178
    "Unbekannter Operationsname, der mit x beginnt",                                      // 179
    "Unbekanntes Wort, das mit a beginnt",                                                // 180
    "Unbekanntes Wort, das mit c beginnt",                                                // 181
    "Unbekanntes Wort, das mit e beginnt",                                                // 182
    "Unbekanntes Wort, das mit f beginnt",                                                // 183
    "Unbekanntes Wort, das mit l beginnt",                                                // 184
    "Unbekanntes Wort, das mit r beginnt",                                                // 185
    "Unbekanntes Wort, das mit s beginnt",                                                // 186
    "Unbekanntes Wort, das mit t beginnt",                                                // 187
    "Unbekanntes Wort, wo eine Funktion stehen könnte",                                   // 188
    "Wörter x und y fehlen für den Bogen in der xy-Ebene",                                // 189
    "Wörter x und z fehlen für den Bogen in der xz-Ebene",                                // 190
    "x-Wert im Bohrzyklus in der yz-Ebene nicht angegeben",                               // 191
    "Wörter x, y und z fehlen alle bei g38.2",                                            // 192
    "Wörter y und z fehlen für den Bogen in der yz-Ebene",                                // 193
    "y-Wert im Bohrzyklus in der xz-Ebene nicht angegeben",                               // 194
    "z-Wert im Bohrzyklus in der xy-Ebene nicht angegeben",                               // 195
    "Argument von ln null oder negativ",                                                  // 196
    "Bogen mit Radius null",                                                              // 197
    "Subroutine rückkehr nicht defieniert  ",                                             // 198
    "Zyclus kann nicht mit Null vorschub ausgeführt  werden",                             // 199
    "fehlender K wort  mit comando G43.1",                                                // 200
    " P nummer nicht annähmbar mit M66 ",                                                 // 201
    " L nummer nicht annähmbar mit M66 ",                                                 // 202
    " fehlender P nummer mit M66 ",                                                       // 203
    " fehlender L nummer mit M66 ",                                                       // 204
    " Nicht definierter parameter ",                                                      // 205
    "Parameter wert auser   limit ",                                                      // 206
    "Only G21 (mm) is supported actually.",                                               // 207
    "Cannot use G38.2 for SD files",                                                      // 208
    "Missing sub return",                                                                 // 209
    "Sub not defined",                                                                    // 210
    "Missing P Parameter",                                                                // 211
    "Missing L Parameter",                                                                // 212
    "Recursive Sub Call",                                                                 // 213
    "Invalid L value",                                                                    // 214
    "Macro not allowed here",                                                             // 215
    "The End",                                                                            // 216
    "Referenzfahrt-Geschwindigkeit ist null",                                             // 217
    "Keine gültige Werkzeugmessung für M89",                                              // 218
    "Bewegung außerhalb des Schrittbereichs der Maschine",                                // 219
    "Unterprogrammaufrufe zu tief verschachtelt",                                         // 220
    "Werkzeugweg zu groß: Speichergrenze der Vorschau erreicht",                          // 221
    "Kompilierung vom Bediener abgebrochen",                                              // 222
};

} // namespace sparvel::interp
