// One include, named by the target: whether it is found is the whole check.
#include TARVOLK_PROBE_HEADER

int tarvolkLayerProbe;
