/*
 * Defines the one process-wide record shared by all host parts.
 */
#include "host/saver_host_state.h"

SaverHostStateRecord SaverHostState;
