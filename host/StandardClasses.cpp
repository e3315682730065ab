#include "Host.h"
#include "DescriptionHost.h"
#include "HostServices.h"
#include "InstanceObjects.h"

namespace corvale::host
{

// The classes a host's component factory makes. Each host object class
// adds its line here.
void installStandardClasses(Host& host)
{
    host.registerClass<HostServices>(AAXCompID_HostServices, "HostServices");
    installDescriptionClasses(host);
    installInstanceClasses(host);
}

} // namespace corvale::host
