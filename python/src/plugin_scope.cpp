// Empty: this library exists for its two needed entries, this host module
// and the plug-in, each as $ORIGIN/<file>.
