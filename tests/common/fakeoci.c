/* A stand-in for the Oracle client library: it answers the version call only. */
#ifdef FAKE_OCI_WITH_VERSION
void OCIClientVersion(int* major, int* minor, int* update, int* patch, int* portUpdate)
{
    *major = 19;
    *minor = 3;
    *update = 0;
    *patch = 12;
    *portUpdate = 1;
}
#endif

int OCIStandInMarker(void)
{
    return 1;
}
