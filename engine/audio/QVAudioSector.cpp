/*
 * Writes one sector to the log for diagnosis, a name and value per line. Plain intervals go
 * through PrintIntv, while PrintMapped first turns a fraction of the block into times and then
 * prints it the same way. Nothing is changed or kept between calls.
 */
#include "engine/audio/QVAudioSector.h"

#include "foundation/system/AKLog.h"

namespace {

void PrintIntv(char const* name, double beg, double end) { AKLog("  %-17s (%.3lf;%.3lf)\n", name, beg, end); }

// A normalised part of the interval back in its times.
void PrintMapped(char const* name, AKNormIntv part, AKTimeIntv intv)
{
    // Linear mapping: the part (0.25;0.5) of the interval (2;4) has span 2 and prints as
    // (2.500;3.000).
    double const span = intv.end - intv.beg;
    PrintIntv(name, intv.beg + part.beg * span, intv.beg + part.end * span);
}

}  // namespace

void QVAudioSectorDebugPrint(QVAudioSector const& sector, AKTimeIntv intv)
{
    AKLog("  SrcZoneIndex      %d\n", sector.SrcZoneIndex);
    PrintIntv("SrcLocalTimeIntv", sector.SrcLocalTimeIntv.beg, sector.SrcLocalTimeIntv.end);
    PrintIntv("SrcPlayTimeIntv", sector.SrcPlayTimeIntv.beg, sector.SrcPlayTimeIntv.end);
    PrintIntv("DesBodyNormIntv", sector.DesBodyNormIntv.beg, sector.DesBodyNormIntv.end);
    PrintIntv("DesFadiNormIntv", sector.DesFadiNormIntv.beg, sector.DesFadiNormIntv.end);
    PrintIntv("DesFadiNormCoeff", sector.DesFadiNormCoeff.beg, sector.DesFadiNormCoeff.end);
    PrintIntv("DesFadoNormIntv", sector.DesFadoNormIntv.beg, sector.DesFadoNormIntv.end);
    PrintIntv("DesFadoNormCoeff", sector.DesFadoNormCoeff.beg, sector.DesFadoNormCoeff.end);
    AKLog("  DesIsFull         %d\n", sector.DesIsFull ? 1 : 0);
    AKLog("  DesHasFadi        %d\n", sector.DesHasFadi ? 1 : 0);
    AKLog("  DesHasFado        %d\n", sector.DesHasFado ? 1 : 0);
    // The null interval means the caller has no times to map onto, so only the fractions are
    // printed.
    if (intv != kAKNullTimeIntv) {
        PrintMapped("DesFadiTimeIntv", sector.DesFadiNormIntv, intv);
        PrintMapped("DesFadoTimeIntv", sector.DesFadoNormIntv, intv);
    }
}
