/*
 * Ignores the mask, so Count stays 0 and Points null.
 */
#include "Ants.h"

void TAnts::Rebuild(const TBlockChannel& /*Mask*/) {}
