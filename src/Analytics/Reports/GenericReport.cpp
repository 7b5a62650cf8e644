/*
 * Stores the event key and takes over the starting data, to which derived constructors then add.
 */
#include "Analytics/Reports/GenericReport.h"

GenericReport::GenericReport(VAEv eventKey, EventData data) : data(std::move(data)), eventKey(eventKey) {}
